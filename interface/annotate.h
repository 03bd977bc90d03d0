// Annotation: "annotate", "annotateh" and "annotatet" replay the games of a PGN file and
// search the chosen moves; where the move played falls short of the engine's choice by
// more than a margin, its line and the better lines are written as variations with
// depth, score and an assessment symbol, as annotated PGN (input name + ".qvt"), HTML
// with board diagrams (".html") or LaTeX for a chess typesetting package (".tex").
#pragma once

#include <cstdio>
#include <string>

#include "core/context.h"

// The three commands; the command word chooses the output. Reads input_line itself;
// no other line is read while it runs (the lines that arrive meanwhile run after it).
int RunAnnotateCommand(SearchContext* ctx);

// The position as an HTML table of square images ("bitmaps/" + square colour + man +
// ".gif"), then the side to move.
void WriteHtmlBoardDiagram(SearchContext* ctx, int wtm, FILE* file);

// The LaTeX preamble with the macros the variations and diagrams use, up to
// "\begin{document}".
void WriteLatexPreamble(FILE* file);

// The position as a "\board" of eight ranks in a diagram, then the side to move.
void WriteLatexBoardDiagram(SearchContext* ctx, int wtm, FILE* file);

// The assessment of `score` (side to move `wtm`) from White's side: a LaTeX macro with
// `latex`, else a symbol with `html`, else a PGN numeric annotation glyph. The text
// lives until the next call.
const char* FormatAssessmentSymbol(int score, int wtm, int html, int latex);

// Text with HTML's < > & " as entities.
std::string EscapeHtmlText(const char* text);
// Text with LaTeX's special characters \ { } $ & # ^ _ % ~ made printable.
std::string EscapeLatexText(const char* text);
