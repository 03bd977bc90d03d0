// The index scheme: its tables, the worked indices and the index spaces.
#include "tablebase/index/scheme.h"

#include <gtest/gtest.h>

#include "support/tb_index_positions.h"

namespace {

class TbSchemeTest : public ::testing::Test {
 protected:
  // GoogleTest calls this once, before the suite's first test; the tables are global and the tests
  // here only read them.
  static void SetUpTestSuite() { BuildTbIndexTables(); }
};

// Pairs are ordered by the first king's square, then the second's, both from a1 along the ranks,
// and squares in contact are skipped. In pawn tables a1's partners take 0 to 59, so b1's first
// partner, d1, is 60, and c1 starts at 60 + 58 = 118. The highest numbers, 461 and 1805, make 462
// and 1806 pairs.
TEST_F(TbSchemeTest, KingPairsNumberTheirRulesPairs) {
  EXPECT_EQ(king_pair_index_pawnless[A1][C1], 0);
  EXPECT_EQ(king_pair_index_pawnless[D4][H8], 461);
  EXPECT_EQ(king_pair_index_pawn[A1][C1], 0);
  EXPECT_EQ(king_pair_index_pawn[D8][H8], 1805);
  EXPECT_EQ(king_pair_index_pawn[B1][D1], 60);                 // a1 has 60 partners
  EXPECT_EQ(king_pair_index_pawn[C1][A1], 118);                // b1 has 58
  EXPECT_EQ(king_pair_index_pawnless[A1][A3], kTbNoKingPair);  // above the diagonal
  EXPECT_EQ(king_pair_index_pawn[E1][A1], kTbNoKingPair);      // not on files a-d
  EXPECT_EQ(king_pair_index_pawn[D4][E5], kTbNoKingPair);      // in contact
}

TEST_F(TbSchemeTest, PlacementCountsAndGroupTotals) {
  // A count leaves out the king's own square and those from which the man attacks it at close
  // range. Around e4 a knight or queen keeps 63 - 8 = 55 squares, a bishop or rook 63 - 4 = 59. Of
  // the 48 pawn squares type 0 loses just e4 (47), type 1 also d3 and f3 (45).
  const int a1[6] = {48, 48, 61, 62, 61, 60}, e4[6] = {47, 45, 55, 59, 59, 55},
            h8[6] = {48, 47, 61, 62, 61, 60};
  for (int type = 0; type < 6; ++type) {
    EXPECT_EQ(tb_placement_counts[type][A1], a1[type]) << type;
    EXPECT_EQ(tb_placement_counts[type][E4], e4[type]) << type;
    EXPECT_EQ(tb_placement_counts[type][H8], h8[type]) << type;
  }
  EXPECT_EQ(tb_placement_maps[kTbMoverPawn][D8][D2], 3);  // c7 and e7 left out
  EXPECT_EQ(tb_placement_maps[kTbMoverPawn][D8][C7], kTbNoPlacement);
  // A total is the index space of a table with that one group against a bare king: 81664 and 84012
  // are the two sides of kpk, 1806671 is kppk and 26061704 kpppk with side 0 to move. IndexSpaces
  // expects the same numbers.
  EXPECT_EQ(tb_group1_totals_pawn[kTbMoverPawn], 81664);
  EXPECT_EQ(tb_group1_totals_pawn[kTbOtherPawn], 84012);
  EXPECT_EQ(tb_group1_totals_pawn[kTbKnightType], 102748);
  EXPECT_EQ(tb_group1_totals_pawnless[kTbKnightType], 26282);
  EXPECT_EQ(tb_group2_totals_pawn[1][1], 1806671);
  EXPECT_EQ(tb_group3_totals_pawn[1][1][1], 26061704);
  EXPECT_EQ(tb_group3_totals_pawnless[5][5][5], 12489057);
  // Pair 229 is the kings on d1 and d8. Ke1 Pe2 / Ke8 is mirrored onto it, the pawn lands on d2,
  // placement 3, and 10484 + 3 = 10487 is the first worked index. For side 1 the board is turned,
  // the pawn stands on d7, placement 43, and 10811 + 43 = 10854.
  EXPECT_EQ(tb_group1_offsets_pawn[kTbMoverPawn][229], 10484);
  EXPECT_EQ(tb_group1_offsets_pawn[kTbOtherPawn][229], 10811);
  EXPECT_EQ(tb_group1_offsets_pawnless[kTbQueenType][32], 1766);
  // Only the combinations the scheme uses exist: type 0 never mixes with another.
  EXPECT_EQ(tb_group2_offsets_pawn[2][0], nullptr);
  EXPECT_EQ(tb_group1_offsets_pawnless[kTbMoverPawn], nullptr);
}

struct WorkedIndex {
  const char* signature;
  int side;
  const char* first;
  const char* second;
  // Matters only if the side to move has a pawn that can take there: knnkpp with side 0 to move
  // gives 408041312 with d6 and without.
  const char* ep;  // "" for none
  // 0 when the first list's pawns move up the board, 1 when they move down.
  int flip;
  uint64_t index;
};

// Every index printed for given men.
const WorkedIndex kWorkedIndices[] = {
    {"kpk", 0, "Ke1 Pe2", "Ke8", "", 0, 10487},
    {"kpk", 1, "Ke1 Pe2", "Ke8", "", 0, 10854},
    {"kpk", 0, "Ke1 Pd7", "Ke8", "", 1, 79145},
    {"knk", 0, "Ka1 Nb1", "Kc1", "", 0, 0},
    {"knk", 1, "Ka1 Nb1", "Kc1", "", 0, 5642},
    {"kqkr", 0, "Ke1 Qd1", "Ke8 Ra8", "", 0, 682101},
    {"kqkr", 0, "Kh8 Qa8", "Ka1 Rh1", "", 0, 108146},
    {"kpkp", 0, "Ke1 Pe5", "Ke8 Pd5", "", 0, 494044},
    {"kpkp", 0, "Ke1 Pe5", "Ke8 Pd5", "d6", 0, 3841424},
    {"kpkp", 1, "Ke1 Pd4", "Ke8 Pe4", "d3", 0, 3862732},
    {"knpknp", 0, "Kc7 Nb1 Pc2", "Ka8 Ng3 Ph6", "", 0, 10769641012},
    {"krk", 0, "Ke1 Ra1", "Ke8", "", 0, 11816},
    {"krk", 0, "Kd4 Rg7", "Kh8", "", 0, 27029},
    {"krk", 0, "Kd4 Ra8", "Kh8", "", 0, 27030},
    {"krk", 0, "Kd4 Rf8", "Kh8", "", 0, 27035},
    {"kbnk", 0, "Ke1 Bc1 Nb1", "Ke8", "", 0, 674261},
    {"kqqk", 0, "Ke1 Qd1 Qh5", "Ke8", "", 0, 304440},
    {"knpk", 0, "Ke1 Ng1 Pf2", "Ke8", "", 0, 594384},
    {"kbbnk", 1, "Ke1 Bc1 Bf1 Ng1", "Ke8", "", 0, 23024934},
    {"kpppk", 1, "Ke1 Pa2 Pb2 Pc2", "Ke8", "", 0, 3782418},
    {"kppkp", 0, "Ke1 Pc5 Pe5", "Ke8 Pd5", "", 0, 10823321},
    {"kppkp", 0, "Ke1 Pc5 Pe5", "Ke8 Pd5", "d6", 0, 83248318},
    {"kppkp", 1, "Ke1 Pc2 Pe4", "Ke8 Pd4", "e3", 0, 89357459},
    {"knnknn", 0, "Ke1 Nb1 Ng1", "Ke8 Nb8 Ng8", "", 0, 564277707},
    {"kqrkqr", 0, "Ke1 Qd1 Ra1", "Ke8 Qd8 Rh8", "", 0, 2314855377},
    {"kqrkqr", 1, "Ke1 Qd1 Ra1", "Ke8 Qd8 Rh8", "", 0, 2314834142},
    {"kqrkqr", 0, "Ke8 Qd8 Rh8", "Ke1 Qd1 Ra1", "", 0, 2314834142},
    {"kppkpp", 0, "Ke1 Pd4 Pe4", "Ke8 Pd5 Pe5", "", 0, 243292625},
    {"kppkpp", 1, "Ke1 Pd4 Pe4", "Ke8 Pd5 Pe5", "", 0, 243292625},
    {"knpkpp", 0, "Ke1 Nc3 Pe4", "Ke8 Pd5 Pg7", "", 0, 643493082},
    {"knnkpp", 0, "Ke1 Nc3 Nf3", "Ke8 Pd5 Pg7", "", 0, 408041312},
    {"knnkpp", 0, "Ke1 Nc3 Nf3", "Ke8 Pd5 Pg7", "d6", 0, 408041312},
    {"knpknp", 0, "Ke1 Nc3 Pe5", "Ke8 Nc6 Pd5", "d6", 0, 12900885693},
    {"knnnkn", 0, "Ke1 Nb1 Nc3 Ng1", "Ke8 Ng8", "", 0, 343561478},
    {"kqrbkn", 0, "Ke1 Qd1 Ra1 Bc1", "Ke8 Ng8", "", 0, 2273009509},
    {"krbnkn", 1, "Ke1 Ra1 Bc1 Nb1", "Ke8 Ng8", "", 0, 2471433240},
    {"kqqnkn", 1, "Ke1 Qd1 Qd4 Nb1", "Ke8 Ng8", "", 0, 1235708169},
    {"knnnkp", 1, "Ke1 Nb1 Nc3 Ng1", "Ke8 Pd4", "", 0, 378328031},
    {"kpppkn", 1, "Ke1 Pa2 Pb2 Pc2", "Ke8 Ng8", "", 0, 1724117223},
    {"krppkp", 0, "Ke1 Ra1 Pa2 Ph2", "Ke8 Pd5", "", 0, 631905200},
    {"krppkp", 0, "Ke1 Ra1 Pe5 Ph2", "Ke8 Pd5", "d6", 0, 4873150058},
    {"kpppkp", 1, "Ke1 Pa2 Pb2 Pc4", "Ke8 Pd4", "", 0, 170453247},
    {"kpppkp", 1, "Ke1 Pa2 Pb2 Pc4", "Ke8 Pd4", "c3", 0, 1347372295},
    {"kqqpkq", 1, "Ke1 Qd1 Qd4 Pa2", "Ke8 Qg8", "", 0, 8259911911},
    {"kpppkp", 0, "Kd8 Pe2 Pg5 Ph4", "Ka8 Ph5", "h6", 0, 1196632735},
    {"kpppkp", 0, "Kd8 Pe2 Pf5 Ph4", "Ka8 Pg5", "g6", 0, 1196632734},
};

// The seven kppkp positions with Black to move that the value probe answers itself.
const struct {
  // Squares only: the test adds the piece letters and the two white pawns, which stand on e3 and
  // e4 in each row.
  const char* white_king;
  const char* black_king;
  const char* black_pawn;
  uint64_t index;
} kKppkpFixedPositions[] = {
    {"c3", "a3", "b7", 56802428}, {"c3", "a3", "b6", 56811076}, {"d3", "a3", "b7", 56849992},
    {"d3", "a3", "b6", 56858640}, {"d3", "b3", "b5", 59592489}, {"c3", "a2", "b5", 67775659},
    {"d1", "b2", "b5", 71071628},
};

int EpSquare(const char* text) { return *text ? ParseTbSquare(text) : kTbNoEnPassant; }

TEST_F(TbSchemeTest, WorkedIndices) {
  for (const WorkedIndex& w : kWorkedIndices) {
    int entry = FindTbEntry(w.signature);
    // Entry 0 means that the signature was not found, so the test stops before it uses that
    // catalogue slot.
    ASSERT_NE(entry, 0) << w.signature;
    TbPieceList first = ParseTbMen(w.first), second = ParseTbMen(w.second);
    EXPECT_EQ(ComputeReferenceTbIndex(TbShapeOf(entry, w.side), first, second, EpSquare(w.ep), w.flip),
              w.index)
        << w.signature << " side " << w.side << " " << w.first << " / " << w.second << " ep " << w.ep;
    // The reference and the table's own function face the same number, so a failure tells which of
    // the two departed from it.
    EXPECT_EQ(tb_catalogue[entry].index_fn[w.side](first, second, EpSquare(w.ep), w.flip), w.index)
        << "index function, " << w.signature << " side " << w.side << " " << w.first << " / " << w.second;
  }
}

TEST_F(TbSchemeTest, KppkpFixedPositionsAndTheirImages) {
  const int entry = FindTbEntry("kppkp");
  const IndexShape shape = TbShapeOf(entry, 1);
  const TbMaterial m = TbMaterialOf(entry);
  for (const auto& row : kKppkpFixedPositions) {
    TbTestPosition p;
    // The temporary string lives until ParseTbMen returns; the first row becomes "Kc3 Pe3 Pe4".
    p.first = ParseTbMen((std::string("K") + row.white_king + " Pe3 Pe4").c_str());
    p.second = ParseTbMen((std::string("K") + row.black_king + " P" + row.black_pawn).c_str());
    // The position, its left-right mirror, and the colours reversed (Black holds the
    // two pawns and the first list; the board turned, colour flip 1).
    for (const TbTestPosition& q : {p, TbImages(m, p, true)[1], TurnTbBoard(m, p)}) {
      EXPECT_EQ(ComputeReferenceTbIndex(shape, q.first, q.second, q.ep, q.flip), row.index)
          << FormatTbPosition(m, q);
    }
  }
}

// Spaces printed as examples (the generator checks the listed short sides' spaces).
TEST_F(TbSchemeTest, IndexSpaces) {
  // Men that only have to avoid the two kings give plain products: knk side 1 is 462 * 62 = 28644,
  // and knnk side 1 is 462 * (62 * 61 / 2) = 873642. A 0 for side1 means that side is not compared
  // here.
  const struct {
    const char* signature;
    uint64_t side0, side1;
  } kSpaces[] = {
      {"kpk", 81664, 84012},
      {"knk", 26282, 28644},
      {"kbk", 27243, 28644},
      {"kpkp", 3863492, 3863492},
      {"knkp", 4931904, 4981504},
      {"kppk", 1806671, 1912372},
      {"knnk", 735304, 873642},
      {"kppkp", 84219362, 89391280},
      {"kpppk", 26061704, 28388716},
      {"knnnk", 13486227, 17472840},
      {"knnknn", 1301488080, 1301488080},
      {"kbbkbb", 1398096450, 1398096450},
      {"kppkpp", 1917741813, 1917741813},
      {"knpknp", 12972508017, 12972508017},
      {"knnnkn", 795687393, 945889180},
      {"kqqqkq", 736854363, 922603650},
      {"kpppkn", 1537640536, 1777129408},
      {"knnnkp", 2531022144, 2939087360},
      {"krppkp", 4930000072, 5271860528},
      {"kqnpkb", 15239383701, 18096480000},
      {"kpppkp", 1196695344, 1348100424},
      {"krbknp", 17652988800, 0},
  };
  for (const auto& row : kSpaces) {
    int entry = FindTbEntry(row.signature);
    EXPECT_EQ(ComputeTbIndexSpace(TbShapeOf(entry, 0)), row.side0) << row.signature;
    if (row.side1) {
      EXPECT_EQ(ComputeTbIndexSpace(TbShapeOf(entry, 1)), row.side1) << row.signature;
    }
  }
  EXPECT_EQ(ComputeTbIndexSpace(TbShapeOf(FindTbEntry("krpkpp"), 1)), 4966717366u);
  // A space is the normal region followed by the en-passant region: for side 0, 1172776680 +
  // 23918664 = 1196695344. The worked index 1196632735, which has h6 as its en-passant square,
  // lies in the second part.
  EXPECT_EQ(ComputeTbNormalRegionSize(TbShapeOf(FindTbEntry("kpppkp"), 0)), 1172776680u);
  EXPECT_EQ(ComputeTbEnPassantRegionSize(TbShapeOf(FindTbEntry("kpppkp"), 1)), 23918664u);
  // Every side of entries 1-145 stays below 2^31; the largest is 307483920.
  uint64_t largest = 0;
  for (int e = 1; e < kTbFirstSixManEntry; ++e) {
    for (int side = 0; side < 2; ++side) largest = std::max(largest, ComputeTbIndexSpace(TbShapeOf(e, side)));
  }
  EXPECT_EQ(largest, 307483920u);
}

}  // namespace
