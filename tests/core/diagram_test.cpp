/*
 * Compares the printed board diagram, the side-by-side bitboards and the move fields with exact
 * text, by capturing standard output around each print. Any change in spacing makes these tests
 * fail.
 */
#include "core/diagram.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_positions.h"

namespace {

TEST(BoardDisplay, Diagram) {
  SetTestPosition("4k3/8/8/8/8/8/8/1r2K3 w - -");
  testing::internal::CaptureStdout();
  PrintBoardDiagram(stdout, search_context->current_board);
  std::string out = testing::internal::GetCapturedStdout();
  const std::string border = "       +---+---+---+---+---+---+---+---+\n";
  EXPECT_EQ(out.substr(0, border.size() + 1), "\n" + border);
  // Black men print as <R>, White men as -K-, and empty dark squares such as a1 carry a dot.
  EXPECT_NE(out.find("    1  | . |<R>| . |   |-K-|   | . |   |\n" + border), std::string::npos) << out;
  EXPECT_NE(out.find("    8  |   | . |   | . |<K>| . |   | . |\n"), std::string::npos) << out;
  EXPECT_NE(out.find(border + "         a   b   c   d   e   f   g   h\n\n"), std::string::npos);
  // One leading newline, nine borders and eight ranks of 41 characters, and a 40-character file
  // legend: 738 in all.
  EXPECT_EQ(out.size(), 1 + border.size() * 9 + 8 * 41 + 40);
}

TEST(BoardDisplay, BitboardPairAndMoveFields) {
  EnsureEngineInitialised();
  testing::internal::CaptureStdout();
  PrintBitboardPair(square_bit[A8] | square_bit[H1], square_bit[B8]);
  PrintMoveFields("move=", PackMove(E7, D8, kPawn, kRook, kQueen));
  std::string out = testing::internal::GetCapturedStdout();
  // Each row is labelled with the number of its first square, so the top row starts with 56 (a8).
  EXPECT_EQ(out.substr(0, 46), "  56 X - - - - - - -      56 - X - - - - - - \n");
  EXPECT_NE(out.find("   0 - - - - - - - X       0 - - - - - - - - \n"), std::string::npos) << out;
  EXPECT_NE(out.find("move=  piece=1, from=52, to=59, captured=6, promote=7\n"), std::string::npos) << out;
}

}  // namespace
