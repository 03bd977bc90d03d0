// Attack tables of the rotated-bitboard scheme, built once at start-up, the sliding
// lookups that read them through a position's occupancy sets, and the attack queries
// built on them. No sliding attack is computed by walking the board at run time:
// every line is one shift, one mask and one table read.
#pragma once

#include <array>
#include <cstdint>

#include "core/board.h"
#include "core/types.h"

extern Bitboard knight_reach[64];         // squares a knight on s reaches
extern Bitboard king_reach[64];           // squares a king on s reaches, s excluded
extern Bitboard white_pawn_captures[64];  // squares a White pawn on s attacks
extern Bitboard black_pawn_captures[64];  // squares a Black pawn on s attacks
extern Bitboard bishop_reach_empty[64];   // moves on an empty board
extern Bitboard rook_reach_empty[64];
extern Bitboard queen_reach_empty[64];
extern Bitboard king_zone_1[64];  // king distance at most 1, s included
extern Bitboard king_zone_2[64];  // king distance at most 2, s included

// Squares from s in one direction up to the edge, s excluded.
extern Bitboard ray_east[64];        // +1
extern Bitboard ray_north_west[64];  // +7
extern Bitboard ray_north[64];       // +8
extern Bitboard ray_north_east[64];  // +9
extern Bitboard ray_west[64];        // -1
extern Bitboard ray_south_east[64];  // -7
extern Bitboard ray_south[64];       // -8
extern Bitboard ray_south_west[64];  // -9

// Squares strictly between two squares on a common line (empty for neighbours); all
// squares when the two share no line or are equal.
extern Bitboard squares_between[64][64];
// Step from the first square to the second along their line; 0 when none or equal.
extern int8_t direction_to[64][64];

// By square and 6-bit occupancy index of the line's inner squares.
extern Bitboard rank_attacks_occ[64][64];
extern Bitboard file_attacks_occ[64][64];
extern Bitboard diag_rl45_attacks_occ[64][64];
extern Bitboard diag_rr45_attacks_occ[64][64];
extern int32_t rank_mobility_occ[64][64];       // squares in the matching attack entry
extern int32_t file_mobility_occ[64][64];
extern int32_t diag_rl45_mobility_occ[64][64];  // squares in the entry minus 3
extern int32_t diag_rr45_mobility_occ[64][64];

namespace attacks_detail {
constexpr std::array<uint8_t, 64> MakeShift(bool left) {
  std::array<uint8_t, 64> t{};
  for (int s = 0; s < 64; s++) {
    int d = left ? FileOf(s) + RankOf(s) : RankOf(s) - FileOf(s) + 7;
    int length = d <= 7 ? d + 1 : 15 - d;
    t[s] = static_cast<uint8_t>(65 - board_detail::DiagonalStart(d) - length);
  }
  return t;
}
}  // namespace attacks_detail

// Shift that brings a square's diagonal to the low bits; 64 gives index 0.
inline constexpr std::array<uint8_t, 64> rl45_shift = attacks_detail::MakeShift(true);
inline constexpr std::array<uint8_t, 64> rr45_shift = attacks_detail::MakeShift(false);

// Occupancy indices from raw occupancy sets. A diagonal of one or two squares has no
// inner square, so its entries ignore the index and a shift of 64 may read any bits.
inline int RankIndex(Bitboard occupied, int square) { return static_cast<int>(occupied >> (57 - 8 * RankOf(square))) & 63; }
inline int FileIndex(Bitboard left90, int square) { return static_cast<int>(left90 >> (57 - 8 * FileOf(square))) & 63; }
inline int Left45Index(Bitboard left45, int square) { return static_cast<int>(left45 >> (rl45_shift[square] & 63)) & 63; }
inline int Right45Index(Bitboard right45, int square) { return static_cast<int>(right45 >> (rr45_shift[square] & 63)) & 63; }

inline Bitboard RankAttacks(const BoardState* pos, int square) {
  return rank_attacks_occ[square][RankIndex(pos->white_occupancy | pos->black_occupancy, square)];
}
inline Bitboard FileAttacks(const BoardState* pos, int square) {
  return file_attacks_occ[square][FileIndex(pos->occupancy_left90, square)];
}
inline Bitboard DiagonalAttacksLeft45(const BoardState* pos, int square) {
  return diag_rl45_attacks_occ[square][Left45Index(pos->occupancy_left45, square)];
}
inline Bitboard DiagonalAttacksRight45(const BoardState* pos, int square) {
  return diag_rr45_attacks_occ[square][Right45Index(pos->occupancy_right45, square)];
}
inline Bitboard RookAttacks(const BoardState* pos, int square) { return RankAttacks(pos, square) | FileAttacks(pos, square); }
inline Bitboard BishopAttacks(const BoardState* pos, int square) {
  return DiagonalAttacksLeft45(pos, square) | DiagonalAttacksRight45(pos, square);
}
inline Bitboard QueenAttacks(const BoardState* pos, int square) { return RookAttacks(pos, square) | BishopAttacks(pos, square); }

inline int RankMobility(const BoardState* pos, int square) {
  return rank_mobility_occ[square][RankIndex(pos->white_occupancy | pos->black_occupancy, square)];
}
inline int FileMobility(const BoardState* pos, int square) {
  return file_mobility_occ[square][FileIndex(pos->occupancy_left90, square)];
}
inline int DiagonalMobilityLeft45(const BoardState* pos, int square) {
  return diag_rl45_mobility_occ[square][Left45Index(pos->occupancy_left45, square)];
}
inline int DiagonalMobilityRight45(const BoardState* pos, int square) {
  return diag_rr45_mobility_occ[square][Right45Index(pos->occupancy_right45, square)];
}
inline int RookMobility(const BoardState* pos, int square) { return RankMobility(pos, square) + FileMobility(pos, square); }
inline int BishopMobility(const BoardState* pos, int square) {
  return DiagonalMobilityLeft45(pos, square) + DiagonalMobilityRight45(pos, square);
}
inline int QueenMobility(const BoardState* pos, int square) { return RookMobility(pos, square) + BishopMobility(pos, square); }

// The ray table of a direction (+1, +7, +8, +9, -1, -7, -8, -9); null for any other.
const Bitboard* RayTable(int direction);

// Fills every table above; runs at start-up after BuildZobristKeys.
void BuildAttackTables();

// Every man of either colour that attacks the square; its own occupant blocks nothing.
Bitboard CollectSquareAttackers(const BoardState* pos, int square);

// 1 when a man of `side` (1 White, 0 Black) attacks the square.
int IsSquareUnderAttack(const BoardState* pos, int square, int side);

// Squares strictly between b and a, where a lies from b in steps of `direction`;
// empty for any other direction.
Bitboard CollectSquaresBetween(int direction, int a, int b);

// 1 when the man of `side` on the square is pinned against that side's king.
int IsAbsolutelyPinned(const BoardState* pos, int side, int square);
