// Thinking output: the principal variation lines of the search, the per-ply progress
// table of ".", the root progress line, and the lines sent to a chess server and to a
// graphical front end.
#pragma once

#include <cstdint>

struct SearchContext;
struct VariationLine;

// Prints the line (kind 5 end of iteration at class 4, kind 6 new best move at class 2),
// extends a line that ended at an exact table hit by the table's moves, copies the text
// into book_candidates_text and sends it on.
void PrintVariation(SearchContext* ctx, int kind, int wtm, int time, int score, VariationLine* line);
// Move counts per ply from the root to `last_ply`, written to standard output.
void PrintPlyProgress(SearchContext* ctx, int first_ply, int indent, int last_ply);
// The root progress line ("   depth  time  n/m  move\r"), written to standard output.
void PrintRootProgressLine(SearchContext* ctx, int elapsed);
// Chess-server lines by kibitz level and the front-end "post" line.
void SendThinkingOutput(int kind, int wtm, int depth, unsigned time, int score, uint64_t nodes, int extra, int hits,
                        const char* text);
