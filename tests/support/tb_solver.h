// Test tooling: a retrograde solver of king and one man against king (the man is
// White's), with its own position keys, attacks and moves, independent of the engine.
#pragma once

#include <cstdint>
#include <vector>

// Values on the tablebase scale, for the side to move: win in n moves 32767 - n; mated
// after k more own moves -32766 + k (0: mated now); draw 0; 32767 for a position that
// cannot occur (squares shared, kings touching, the side not to move in check, a pawn
// on rank 1 or 8).
inline constexpr int32_t kSolverNoPosition = 32767;

struct SolvedEnding {
  int man;                         // piece code of White's man (core/types.h)
  std::vector<int32_t> values[2];  // side to move 0 White, 1 Black; key (wk * 64 + bk) * 64 + man
  int32_t Value(int side, int white_king, int black_king, int man_square) const {
    return values[side][(white_king * 64 + black_king) * 64 + man_square];
  }
};

// The solved ending of king and `man` (kPawn, kKnight, kBishop, kRook, kQueen) against
// king, solved once per process.
const SolvedEnding& SolveKingManKing(int man);

// The longest win (in moves) of the side to move in `side`.
int FindLongestWin(const SolvedEnding& ending, int side);

// A table value as the stored byte of a byte table (127: no value).
int8_t EncodeTbValueByte(int32_t value);
