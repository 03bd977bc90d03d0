// Console pictures of the board model: the board diagram, two square sets side by
// side, and the fields of a move word.
#pragma once

#include <cstdio>

#include "core/board.h"
#include "core/types.h"

// The board of `position` (only its board array is read) as a framed diagram, rank 8 first.
void PrintBoardDiagram(FILE* stream, BoardState position);

// Two square sets side by side on standard output, rank 8 first.
void PrintBitboardPair(Bitboard first, Bitboard second);

// "<label>  piece=.., from=.., to=.., captured=.., promote=.." at display class 4095.
void PrintMoveFields(const char* label, PackedMove move);
