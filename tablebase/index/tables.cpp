/*
 * Works out, for a first group of one to three men, where each king pair's block of placements
 * starts in the index, and the total number of placements. BuildTbIndexTables runs through the
 * type combinations, BuildPawnlessAndPawn chooses the king-pair numberings and cuts an array from
 * one static pool, and BuildGroupOffsets adds up the block sizes. The offset tables are null until
 * BuildTbIndexTables has run; InitTablebases calls it first.
 */
#include "tablebase/index/tables.h"

#include "tablebase/index/index.h"

const int32_t* tb_group1_offsets_pawn[6];
int64_t tb_group1_totals_pawn[6];
const int32_t* tb_group1_offsets_pawnless[6];
int64_t tb_group1_totals_pawnless[6];
const int32_t* tb_group2_offsets_pawn[6][6];
int64_t tb_group2_totals_pawn[6][6];
const int32_t* tb_group2_offsets_pawnless[6][6];
int64_t tb_group2_totals_pawnless[6][6];
const int32_t* tb_group3_offsets_pawn[6][6][6];
int64_t tb_group3_totals_pawn[6][6][6];
const int32_t* tb_group3_offsets_pawnless[6][6][6];
int64_t tb_group3_totals_pawnless[6][6][6];

namespace {

// 58 arrays with pawn king pairs, 34 without.
constexpr int kPoolEntries = 58 * kTbPawnKingPairs + 34 * kTbPawnlessKingPairs;
// The loops of BuildTbIndexTables use the pool up exactly: 6 single men, 16 pairs and 36 triples
// make the 58 arrays with pawn king pairs, and types 2-5 alone give 4 + 10 + 20 = 34 without. A
// further combination needs a higher count.
int32_t group_offset_pool[kPoolEntries];
int pool_used = 0;
bool tables_built = false;

int32_t* TakePoolArray(int pairs) {
  int32_t* a = group_offset_pool + pool_used;
  pool_used += pairs;
  return a;
}

// The number of ways to put k like men on n squares. Each division is exact because c holds the
// binomial of i + 1 after the step: for n = 59 and k = 2 it is 59, then 59 * 58 / 2 = 1711.
int64_t Choose(int64_t n, int k) {
  if (n < k) return 0;
  int64_t c = 1;
  for (int i = 0; i < k; ++i) c = c * (n - i) / (i + 1);
  return c;
}

// Men of one group: up to three, given by their count and map tables; men of one type
// share the same count table.
void BuildGroupOffsets(int32_t* offsets, const KingPairIndex& pairs, int men,
                       const std::array<uint8_t, 64>* const counts[3], const PlacementMap* const maps[3],
                       int64_t* total) {
  int64_t sum = 0;
  for (int sk = 0; sk < 64; ++sk) {
    for (int ok = 0; ok < 64; ++ok) {
      if (pairs[sk][ok] == kTbNoKingPair) continue;
      // The loops visit the king pairs in the order they were numbered, so the running sum is the
      // start of the block. At most 64^3 placements for each of 1806 pairs stay below 2^31, so the
      // cast loses nothing.
      offsets[pairs[sk][ok]] = static_cast<int32_t>(sum);
      int64_t product = 1;
      for (int i = 0; i < men;) {
        // Only neighbours in the list are compared, so like men must be passed side by side;
        // descending types ensure it.
        int same = 1;
        while (i + same < men && counts[i + same] == counts[i]) ++same;
        // With the S-king on a1 and the O-king on c1 a rook's map has 60 squares, and a1 is one of
        // them, leaving 59: the block holds 59 placements for one rook, 1711 for two. Squares
        // taken by another type are not deducted.
        int open = (*counts[i])[ok] - ((*maps[i])[ok][sk] != kTbNoPlacement);
        product *= Choose(open, same);
        i += same;
      }
      sum += product;
    }
  }
  *total = sum;
}

void BuildPawnlessAndPawn(int men, const int types[3]) {
  const std::array<uint8_t, 64>* counts[3] = {};
  const PlacementMap* maps[3] = {};
  bool pawn_types = false;
  for (int i = 0; i < men; ++i) {
    counts[i] = &tb_placement_counts[types[i]];
    maps[i] = &tb_placement_maps[types[i]];
    pawn_types |= types[i] < kTbKnightType;
  }
  for (int pawn_pairs = 0; pawn_pairs < 2; ++pawn_pairs) {
    // The pawnless entries of groups with pawns stay null.
    if (!pawn_pairs && pawn_types) continue;
    const KingPairIndex& pairs = pawn_pairs ? king_pair_index_pawn : king_pair_index_pawnless;
    int32_t* offsets = TakePoolArray(pawn_pairs ? kTbPawnKingPairs : kTbPawnlessKingPairs);
    int64_t total = 0;
    BuildGroupOffsets(offsets, pairs, men, counts, maps, &total);
    const int a = types[0], b = men > 1 ? types[1] : 0, c = men > 2 ? types[2] : 0;
    if (men == 1) {
      (pawn_pairs ? tb_group1_offsets_pawn : tb_group1_offsets_pawnless)[a] = offsets;
      (pawn_pairs ? tb_group1_totals_pawn : tb_group1_totals_pawnless)[a] = total;
    } else if (men == 2) {
      (pawn_pairs ? tb_group2_offsets_pawn : tb_group2_offsets_pawnless)[a][b] = offsets;
      (pawn_pairs ? tb_group2_totals_pawn : tb_group2_totals_pawnless)[a][b] = total;
    } else {
      (pawn_pairs ? tb_group3_offsets_pawn : tb_group3_offsets_pawnless)[a][b][c] = offsets;
      (pawn_pairs ? tb_group3_totals_pawn : tb_group3_totals_pawnless)[a][b][c] = total;
    }
  }
}

}  // namespace

void BuildGroupOffsets1(int32_t* offsets, const KingPairIndex& pairs, const std::array<uint8_t, 64>& counts,
                        const PlacementMap& map, int64_t* total) {
  const std::array<uint8_t, 64>* c[3] = {&counts};
  const PlacementMap* m[3] = {&map};
  BuildGroupOffsets(offsets, pairs, 1, c, m, total);
}

void BuildGroupOffsets2(int32_t* offsets, const KingPairIndex& pairs, const std::array<uint8_t, 64>& counts_a,
                        const PlacementMap& map_a, const std::array<uint8_t, 64>& counts_b,
                        const PlacementMap& map_b, int64_t* total) {
  const std::array<uint8_t, 64>* c[3] = {&counts_a, &counts_b};
  const PlacementMap* m[3] = {&map_a, &map_b};
  BuildGroupOffsets(offsets, pairs, 2, c, m, total);
}

void BuildGroupOffsets3(int32_t* offsets, const KingPairIndex& pairs, const std::array<uint8_t, 64>& counts_a,
                        const PlacementMap& map_a, const std::array<uint8_t, 64>& counts_b,
                        const PlacementMap& map_b, const std::array<uint8_t, 64>& counts_c,
                        const PlacementMap& map_c, int64_t* total) {
  const std::array<uint8_t, 64>* c[3] = {&counts_a, &counts_b, &counts_c};
  const PlacementMap* m[3] = {&map_a, &map_b, &map_c};
  BuildGroupOffsets(offsets, pairs, 3, c, m, total);
}

// Every combination that exists: type 0 (the other side's pawns) only alone, two or three
// together; the others in descending order, pieces (types 2-5) also with pawnless pairs.
void BuildTbIndexTables() {
  // A second run would take arrays past the end of the pool.
  if (tables_built) return;
  tables_built = true;
  for (int a = 0; a < 6; ++a) {
    int one[3] = {a};
    BuildPawnlessAndPawn(1, one);
    for (int b = a == 0 ? 0 : 1; b <= a; ++b) {
      int two[3] = {a, b};
      BuildPawnlessAndPawn(2, two);
      for (int c = b == 0 ? 0 : 1; c <= b; ++c) {
        int three[3] = {a, b, c};
        BuildPawnlessAndPawn(3, three);
      }
    }
  }
}
