// Thinking output: the principal variation lines of the search, the per-ply progress
// table of ".", the root progress line, and the lines sent to a chess server and to a
// graphical front end.
#pragma once

#include <cstdint>

struct SearchContext;
struct VariationLine;

// Kinds of thinking output; each server line has its kibitz level (SendThinkingOutput).
inline constexpr int kThinkMate = 1;  // mate announcement; the score is the move count, negative when mated
inline constexpr int kThinkSummary = 2;       // the summary after the engine's move
inline constexpr int kThinkText = 3;          // a plain text, after a search of some size
inline constexpr int kThinkBook = 4;          // the book candidates
inline constexpr int kThinkIterationEnd = 5;  // the line at the end of an iteration
inline constexpr int kThinkNewBest = 6;       // a new best move, or a fail-high re-search (extra non-zero)

// Prints the line (kThinkIterationEnd at class 4, kThinkNewBest at class 2), extends a
// line that ended at an exact table hit by the table's moves, copies the text into
// book_candidates_text and sends it on.
void PrintVariation(SearchContext* ctx, int kind, int wtm, int time, int score, VariationLine* line);
// Move counts per ply from the root to `last_ply`, written to standard output.
void PrintPlyProgress(SearchContext* ctx, int first_ply, int indent, int last_ply);
// The root progress line ("   depth  time  n/m  move\r"), written to standard output.
void PrintRootProgressLine(SearchContext* ctx, int elapsed);
// Chess-server lines by kibitz level and the front-end "post" line.
void SendThinkingOutput(int kind, int wtm, int depth, unsigned time, int score, uint64_t nodes, int extra, int hits,
                        const char* text);
