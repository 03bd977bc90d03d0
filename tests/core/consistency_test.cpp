/*
 * Exercises CheckPositionConsistency from both sides: it must print nothing for boards reached by
 * real moves, and must print a report and exit with code 1 once a field of the board is damaged.
 * Since the failing path ends the process, those cases run as death tests in a child process.
 */
#include "core/consistency.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/makemove.h"
#include "core/movegen.h"
#include "support/test_positions.h"

namespace {

TEST(Consistency, SilentForPositionsReachedByMoves) {
  int side = SetTestPosition("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
  PackedMove moves[256];
  PackedMove* end = ListCaptureMoves(search_context, 1, side, moves);
  // The quiet moves are appended where the captures ended, so one array holds the full list.
  end = ListQuietMoves(search_context, 1, side, end);
  testing::internal::CaptureStdout();
  for (PackedMove* m = moves; m < end; m++) {
    ApplyMove(search_context, 1, *m, side);
    // ApplyMove at ply 1 fills the state of ply 2, which is therefore the ply to check.
    CheckPositionConsistency(search_context, 2, *m, "Main(1)");
    RetractMove(search_context, 1, *m, side);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The reports go to standard output; the child sends it to its standard error so the
// death test can read it.
void CheckWithOutputOnStderr() {
  dup2(2, 1);
  CheckPositionConsistency(search_context, 1, PackMove(E2, E4, kPawn), "Main(2)");
}

TEST(ConsistencyDeathTest, ReportsAndEndsOnACorruptPosition) {
  // In this style the child runs the test again from its beginning, so it repeats the set-up and
  // the damage itself.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    void (*corrupt)(BoardState&);
    const char* report;
  } cases[] = {
      {[](BoardState& b) { b.occupancy_left45 ^= 1; }, "ERROR occupied squares \\(rotated left 45\\) is bad!"},
      {[](BoardState& b) { b.white_occupancy ^= square_bit[A5]; }, "ERROR white occupied squares is bad!"},
      {[](BoardState& b) { b.material_evaluation += 3; }, "material_evaluation is wrong, good=0, bad=3"},
      {[](BoardState& b) { b.black_minors--; }, "ERROR  black_minors is wrong, good=4, bad=3"},
      {[](BoardState& b) { b.board[E4] = 2; }, "ERROR!  w_knight/board\\[28\\] don't agree!"},
      {[](BoardState& b) { b.TotalPieces = 31; }, "TotalPieces is wrong, correct=32  bad=31"},
      {[](BoardState& b) { b.hash_key ^= 1; }, "ERROR!  hash_key is bad."},
  };
  for (const auto& c : cases) {
    // Each case needs a fresh board, because the previous damage is still there in the parent
    // process.
    SetTestPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    c.corrupt(search_context->current_board);
    EXPECT_EXIT(CheckWithOutputOnStderr(), testing::ExitedWithCode(1), c.report);
  }
  SetTestPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  search_context->current_board.occupancy_left45 ^= 1;
  // Squares count from a1 = 0 along the ranks, so e2 is 8 + 4 = 12 and e4 is 28.
  EXPECT_EXIT(CheckWithOutputOnStderr(), testing::ExitedWithCode(1),
              "move=  piece=1, from=12, to=28, captured=0, promote=0\n(.|\n)*called from Main\\(2\\), ply=1\nnode=");
}

}  // namespace
