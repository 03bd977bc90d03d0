// The enumeration tables of the index scheme: symmetry tables, the two king-pair
// numberings and the six placement maps (constant, computed from their rules at compile
// time), and the group-offset tables (built once by BuildTbIndexTables).
#pragma once

#include <array>
#include <cstdint>

// Placement types: the first index of the placement maps and counts.
enum TbPlacementType : int {
  kTbOtherPawn = 0,  // pawn of the side not to move, placed beside its own king
  kTbMoverPawn = 1,  // pawn of the side to move
  kTbKnightType = 2,
  kTbBishopType = 3,
  kTbRookType = 4,
  kTbQueenType = 5,
};

inline constexpr int kTbPawnKingPairs = 1806;     // king pairs of tables with pawns
inline constexpr int kTbPawnlessKingPairs = 462;  // king pairs of tables without pawns
inline constexpr int16_t kTbNoKingPair = 4000;    // a king pair that never occurs
inline constexpr uint8_t kTbNoPlacement = 255;    // a square a placement type may not use

using TbSquareTable = std::array<int32_t, 64>;
using TbSquareFlags = std::array<uint8_t, 64>;
using KingPairIndex = std::array<std::array<int16_t, 64>, 64>;  // [S-king][O-king]
using PlacementMap = std::array<std::array<uint8_t, 64>, 64>;   // [king][man]: ordinal or 255

// Symmetry tables.
namespace tb_tables_detail {
constexpr TbSquareTable MakeSquareTable(int32_t (*rule)(int)) {
  TbSquareTable t{};
  for (int s = 0; s < 64; ++s) t[s] = rule(s);
  return t;
}
constexpr TbSquareFlags MakeSquareFlags(bool (*rule)(int)) {
  TbSquareFlags t{};
  for (int s = 0; s < 64; ++s) t[s] = rule(s) ? 1 : 0;
  return t;
}
}  // namespace tb_tables_detail

// The square's mirror image in the a1-h8 diagonal.
inline constexpr TbSquareTable tb_transpose_square =
    tb_tables_detail::MakeSquareTable([](int s) { return (s & 7) * 8 + (s >> 3); });
// 7 on files e-h: brings a king to files a-d.
inline constexpr TbSquareTable tb_file_mirror_xor =
    tb_tables_detail::MakeSquareTable([](int s) { return (s & 7) >= 4 ? 7 : 0; });
// Brings a king to the quadrant a1-d4.
inline constexpr TbSquareTable tb_quadrant_xor = tb_tables_detail::MakeSquareTable(
    [](int s) { return ((s & 7) >= 4 ? 7 : 0) | ((s >> 3) >= 4 ? 56 : 0); });
// By colour flip: turns the board upside down when the first side is Black.
inline constexpr std::array<int32_t, 2> tb_colour_flip_xor = {0, 56};
// The triangle a1-d1-d4.
inline constexpr TbSquareFlags tb_lower_triangle =
    tb_tables_detail::MakeSquareFlags([](int s) { return (s >> 3) <= (s & 7) && (s & 7) <= 3; });
inline constexpr TbSquareFlags tb_off_diagonal =
    tb_tables_detail::MakeSquareFlags([](int s) { return (s >> 3) != (s & 7); });
inline constexpr TbSquareFlags tb_file_at_least_rank =
    tb_tables_detail::MakeSquareFlags([](int s) { return (s & 7) >= (s >> 3); });

constexpr bool AreKingsInContact(int a, int b) {
  int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
  return df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}

// King pairs without pawns: the S-king in the triangle a1-d1-d4 in square order; the
// O-king in square order, not on or next to the S-king, and not above the diagonal when
// the S-king stands on it. 462 pairs, a1-c1 first and d4-h8 last.
constexpr KingPairIndex BuildKingPairIndexPawnless() {
  KingPairIndex t{};
  for (auto& row : t) row.fill(kTbNoKingPair);
  int16_t next = 0;
  for (int sk = 0; sk < 64; ++sk) {
    if (!tb_lower_triangle[sk]) continue;
    for (int ok = 0; ok < 64; ++ok) {
      if (AreKingsInContact(sk, ok)) continue;
      if (!tb_off_diagonal[sk] && !tb_file_at_least_rank[ok]) continue;
      t[sk][ok] = next++;
    }
  }
  return t;
}

// King pairs with pawns: the S-king on files a-d in square order; the O-king in square
// order, not on or next to it. 1806 pairs, a1-c1 first and d8-h8 last.
constexpr KingPairIndex BuildKingPairIndexPawn() {
  KingPairIndex t{};
  for (auto& row : t) row.fill(kTbNoKingPair);
  int16_t next = 0;
  for (int sk = 0; sk < 64; ++sk) {
    if ((sk & 7) >= 4) continue;
    for (int ok = 0; ok < 64; ++ok) {
      if (!AreKingsInContact(sk, ok)) t[sk][ok] = next++;
    }
  }
  return t;
}

inline constexpr KingPairIndex king_pair_index_pawnless = BuildKingPairIndexPawnless();
inline constexpr KingPairIndex king_pair_index_pawn = BuildKingPairIndexPawn();

// Whether a man of placement type `type` on `man` would give check by contact to a king
// on `king` (the squares its map leaves out).
constexpr bool IsContactCheckSquare(int type, int king, int man) {
  int df = (king & 7) - (man & 7), dr = (king >> 3) - (man >> 3);
  bool diagonal_step = (df == 1 || df == -1) && (dr == 1 || dr == -1);
  bool straight_step = (df == 0 && (dr == 1 || dr == -1)) || (dr == 0 && (df == 1 || df == -1));
  switch (type) {
    case kTbMoverPawn: return (king == man + 7 && (man & 7) != 0) || (king == man + 9 && (man & 7) != 7);
    case kTbKnightType: return (df * df + dr * dr) == 5;
    case kTbBishopType: return diagonal_step;
    case kTbRookType: return straight_step;
    case kTbQueenType: return diagonal_step || straight_step;
    default: return false;
  }
}

// Fills one placement map and its counts: for each king square the ordinal of every
// allowed man square, counted from the lowest up. Pawns use squares 8 to 55. Answers the
// lowest square considered.
constexpr int BuildPlacementMap(int type, PlacementMap& map, std::array<uint8_t, 64>& counts) {
  int lowest = (type == kTbOtherPawn || type == kTbMoverPawn) ? 8 : 0;
  int highest = lowest == 8 ? 55 : 63;
  for (int k = 0; k < 64; ++k) {
    map[k].fill(kTbNoPlacement);
    int next = 0;
    for (int s = lowest; s <= highest; ++s) {
      if (s == k || IsContactCheckSquare(type, k, s)) continue;
      map[k][s] = static_cast<uint8_t>(next++);
    }
    counts[k] = static_cast<uint8_t>(next);
  }
  return lowest;
}

struct TbPlacementTables {
  PlacementMap maps[6];
  std::array<uint8_t, 64> counts[6];
};
constexpr TbPlacementTables BuildPlacementTables() {
  TbPlacementTables t{};
  for (int type = 0; type < 6; ++type) BuildPlacementMap(type, t.maps[type], t.counts[type]);
  return t;
}
inline constexpr TbPlacementTables tb_placement = BuildPlacementTables();
inline constexpr const PlacementMap (&tb_placement_maps)[6] = tb_placement.maps;
inline constexpr const std::array<uint8_t, 64> (&tb_placement_counts)[6] = tb_placement.counts;

// Group offsets: per combination of placement types (descending) and king-pair numbering,
// the start of each king pair's block of first-group placements, and the total.
// Combinations that do not exist hold null.
extern const int32_t* tb_group1_offsets_pawn[6];
extern int64_t tb_group1_totals_pawn[6];
extern const int32_t* tb_group1_offsets_pawnless[6];
extern int64_t tb_group1_totals_pawnless[6];
extern const int32_t* tb_group2_offsets_pawn[6][6];
extern int64_t tb_group2_totals_pawn[6][6];
extern const int32_t* tb_group2_offsets_pawnless[6][6];
extern int64_t tb_group2_totals_pawnless[6][6];
extern const int32_t* tb_group3_offsets_pawn[6][6][6];
extern int64_t tb_group3_totals_pawn[6][6][6];
extern const int32_t* tb_group3_offsets_pawnless[6][6][6];
extern int64_t tb_group3_totals_pawnless[6][6][6];

// The squares open to type `type` beside the O-king, less the S-king's square when the
// type could stand there.
inline int TbOpenSquares(int type, int s_king, int o_king) {
  return tb_placement_counts[type][o_king] - (tb_placement_maps[type][o_king][s_king] != kTbNoPlacement);
}

// Offsets and total of a one-, two- or three-man first group. Two men are of one type
// exactly when the same count table is passed for both.
void BuildGroupOffsets1(int32_t* offsets, const KingPairIndex& pairs, const std::array<uint8_t, 64>& counts,
                        const PlacementMap& map, int64_t* total);
void BuildGroupOffsets2(int32_t* offsets, const KingPairIndex& pairs, const std::array<uint8_t, 64>& counts_a,
                        const PlacementMap& map_a, const std::array<uint8_t, 64>& counts_b,
                        const PlacementMap& map_b, int64_t* total);
void BuildGroupOffsets3(int32_t* offsets, const KingPairIndex& pairs, const std::array<uint8_t, 64>& counts_a,
                        const PlacementMap& map_a, const std::array<uint8_t, 64>& counts_b,
                        const PlacementMap& map_b, const std::array<uint8_t, 64>& counts_c,
                        const PlacementMap& map_c, int64_t* total);
