// The test solver checks itself against known facts of the small endings.
#include <gtest/gtest.h>

#include "core/types.h"
#include "support/tb_solver.h"

namespace {

// White holds the extra man in a solved ending, so side 0 is the side with the man to move and
// side 1 the bare king.
constexpr int kWhiteToMove = 0, kBlackToMove = 1;

TEST(TbSolver, LongestMatesOfQueenAndRookAreTenAndSixteen) {
  EXPECT_EQ(FindLongestWin(SolveKingManKing(kQueen), kWhiteToMove), 10);
  EXPECT_EQ(FindLongestWin(SolveKingManKing(kRook), kWhiteToMove), 16);
  // The bare king can never mate, so its longest win is 0.
  EXPECT_EQ(FindLongestWin(SolveKingManKing(kQueen), kBlackToMove), 0);
}

TEST(TbSolver, KnightOrBishopAloneIsADrawEverywhere) {
  for (int man : {kKnight, kBishop}) {
    const SolvedEnding& ending = SolveKingManKing(man);
    // Scans the whole value array, so squares that form no position must be let through beside the
    // draws.
    for (int side : {kWhiteToMove, kBlackToMove})
      for (int32_t v : ending.values[side]) ASSERT_TRUE(v == 0 || v == kSolverNoPosition) << man;
  }
}

TEST(TbSolver, KnownPositions) {
  struct Case {
    const char* what;
    int man, side, white_king, black_king, man_square;
    int32_t value;
  };
  // Values are from the mover's view: a mate in one is 32766 for White to move, and being mated is
  // -32766 for Black to move.
  const Case cases[] = {
      {"queen mates in one", kQueen, kWhiteToMove, B6, A8, C1, 32766},  // Qc8#
      {"Black is mated", kQueen, kBlackToMove, B6, B8, B7, -32766},
      {"stalemate", kQueen, kBlackToMove, B6, A8, C7, 0},
      {"the rook is taken", kRook, kBlackToMove, A1, B8, B7, 0},
      {"the opposition held", kPawn, kWhiteToMove, E5, E7, E4, 0},
      {"the rook pawn", kPawn, kWhiteToMove, B6, A8, A5, 0},
      {"a pawn on rank 8", kPawn, kWhiteToMove, A1, H1, E8, kSolverNoPosition},
      {"kings side by side", kRook, kWhiteToMove, E4, E5, A1, kSolverNoPosition},
      {"Black in check with White to move", kRook, kWhiteToMove, A1, E8, E1, kSolverNoPosition},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SolveKingManKing(c.man).Value(c.side, c.white_king, c.black_king, c.man_square), c.value)
        << c.what;
  // Wins, whoever moves, with the king on the sixth in front of a centre pawn; the
  // opposition lost is a win.
  EXPECT_GT(SolveKingManKing(kPawn).Value(kWhiteToMove, E6, E8, E5), 0);
  EXPECT_LT(SolveKingManKing(kPawn).Value(kBlackToMove, E6, E8, E5), 0);
  // Same squares as "the opposition held" above, which is 0 with White to move; only the mover
  // differs.
  EXPECT_LT(SolveKingManKing(kPawn).Value(kBlackToMove, E5, E7, E4), 0);
}

TEST(TbSolver, MirrorImagesShareTheirValues) {
  // Flips the file and keeps the rank, A1 (0) to H1 (7), so pawns still advance the same way and
  // can be included.
  auto mirror = [](int s) { return s ^ 7; };
  for (int man : {kQueen, kRook, kPawn}) {
    const SolvedEnding& ending = SolveKingManKing(man);
    for (int side : {kWhiteToMove, kBlackToMove})
      for (int wk = 0; wk < 64; wk++)
        for (int bk = 0; bk < 64; bk++)
          for (int m = 0; m < 64; m++)
            ASSERT_EQ(ending.Value(side, wk, bk, m), ending.Value(side, mirror(wk), mirror(bk), mirror(m)));
  }
}

TEST(TbSolver, ValuesMapToTheStoredBytes) {
  struct Case {
    int32_t value;
    int8_t byte;
  };
  // Wins store value - 32640 (32766 gives 126) and losses value + 32640 (-32641 gives -1). At
  // exactly 32640 and -32640 that would give 0, the draw byte, so they take -128 and -127 instead.
  for (const Case& c : {Case{0, 0}, Case{32766, 126}, Case{32641, 1}, Case{-32641, -1}, Case{-32766, -126},
                        Case{32767, 127}, Case{-32640, -127}, Case{32640, -128}})
    EXPECT_EQ(EncodeTbValueByte(c.value), c.byte) << c.value;
}

}  // namespace
