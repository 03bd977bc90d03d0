// The interface of the tablebase index functions: the piece lists they take and the
// function type the catalogue holds, one per table side.
#pragma once

#include <cstdint>

// One colour's men for an index function: squares by kind (a1 = 0 ... h8 = 63). Within a
// kind the men may stand in any order; slots beyond the table's count are not read.
struct TbPieceList {
  int32_t pawns[3];
  int32_t knights[3];
  int32_t bishops[3];
  int32_t rooks[3];
  int32_t queens[3];
  int32_t king;
};

// Position number within one table side. `first` and `second` are the men of the side
// named first and second in the signature, squares as they stand on the board;
// `ep_square` is the square onto which the side to move could capture en passant, or
// kTbNoEnPassant; `colour_flip` is 1 when the first side is Black on the board.
using TbIndexFunction = uint64_t (*)(const TbPieceList& first, const TbPieceList& second, int ep_square,
                                     int colour_flip);

inline constexpr int kTbNoEnPassant = 127;
// Answer for a position outside a member's contract (kings in contact, a man on a square
// its group may not hold, a pawn on rank 1 or 8): above every stored count, so no value.
inline constexpr uint64_t kTbNoIndex = ~uint64_t{0};

// Builds the group-offset tables every index function reads. The first call builds them,
// later calls do nothing; no index function may run before it.
void BuildTbIndexTables();
