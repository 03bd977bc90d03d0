// Text routines that show the engine's data at the console: evaluation-term tables,
// memory sizes, the colour switches put around moves and claims, a principal
// variation as text, and the tablebase line. (The board diagram, bit-set pairs and
// move fields live in core/diagram.h.)
#pragma once

#include <cstdint>

#include "core/context.h"

// Prints a term table to standard output: count > 0 a row of values, count < 0 a
// square table of 64 values by square, 0 nothing.
void PrintTermTable(const int* values, int count);

// A byte count (or a speed) in five columns: "%4dM", "%4dK" or "%5d", by units of 1024
// when by_1024 is 1, else of 1000. The text lives until the next call.
const char* FormatMemorySize(uint64_t size, int by_1024);

// Switch the terminal's colours (ANSI escapes, only when colours are on and standard
// output is a terminal) and return an empty text, for use as a message argument.
const char* SetHighlightTextColour();
const char* SetNormalTextColour();

// Moves 1 to pathl of `line`, the first for side `side`, as one line of move text in
// the current output notation, with move numbers when display class 64 is on. The
// position is unchanged afterwards. The text lives until the next call.
const char* FormatVariationText(SearchContext* ctx, int side, VariationLine line);

// Prints the best line the endgame tables give from the game position with `side` to
// move (up to 1023 plies, ending at a mate or a repetition), "!" after a unique best
// move, cut into pieces of about 72 characters. Prints nothing without table access,
// with a castling right, or when the position or every move has no table value. The
// position is unchanged afterwards.
void PrintTablebaseLine(SearchContext* ctx, int side);
