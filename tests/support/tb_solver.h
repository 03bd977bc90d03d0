// Test tooling: a retrograde solver of king and one man against king (the man is
// White's), with its own position keys, attacks and moves, independent of the engine.
#pragma once

#include <cstdint>
#include <string>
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

// The positions (solver keys, the other side to move) after each legal move of `side`
// in position `key`; taking the man and promoting are left out.
std::vector<int> ListSolverSuccessors(int man, int side, int key);

// The longest win (in moves) of the side to move in `side`.
int FindLongestWin(const SolvedEnding& ending, int side);

// A table value as the stored byte of a byte table (127: no value).
int8_t EncodeTbValueByte(int32_t value);

// The stored bytes of one side (0 White to move, 1 Black) of a solved table "kXk"
// (catalogue entries 1-5): each legal position's value at the index the table's index
// function gives it, 127 elsewhere. Empty when two positions of different values share
// an index.
std::vector<uint8_t> BuildSolvedTbSide(int table, int side);

// Writes both sides of the solved tables 1-5 (kpk, knk, kbk, krk, kqk) into `dir`, raw
// ("kqk.nbw") or compressed ("kqk.nbw.emd"); `sides` 1 White to move only, 2 Black to
// move only, 3 both. False when a file cannot be written.
bool WriteSolvedTbFiles(const std::string& dir, bool compressed, int sides = 3);
