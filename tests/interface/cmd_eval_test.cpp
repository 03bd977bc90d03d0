/*
 * Checks the text of the score command, first as a whole for the start position and then line by
 * line for an ending with one extra pawn. The command prints to standard output, so a helper
 * captures that text and hands it back as a string. Both tests set up the shared search context
 * before they call the helper.
 */
#include "interface/cmd_eval.h"

#include <gtest/gtest.h>

#include "core/board.h"
#include "core/context.h"
#include "search/eval/eval_positions.h"
#include "support/test_support.h"

namespace {

std::string RunScore() {
  testing::internal::CaptureStdout();
  RunScoreCommand(search_context);
  return testing::internal::GetCapturedStdout();
}

TEST(ScoreCommand, StartPositionParts) {
  EnsureEngineInitialised();
  SetUpStartPosition(&search_context->ply_state[0]);
  wtm = 1;
  // The parts add up to the last line: 0.10 for pawns and 0.04 for king safety make 0.14.
  EXPECT_EQ(RunScore(),
            "note: scores are for the white side\n"
            "material evaluation.................   0.00\n"
            "development.........................   0.00\n"
            "pawn evaluation.....................   0.10\n"
            "passed pawn evaluation..............   0.00\n"
            "passed pawn race evaluation.........   0.00\n"
            "king safety evaluation..............   0.04\n"
            "interactive piece evaluation........   0.00\n"
            "total evaluation....................   0.14\n");
}

TEST(ScoreCommand, PartsAddUpFromWhitesSide) {
  // Black to move; the lone d5 passer of the hand-checked table, seen from White.
  SetUpEvalPosition("4k3/8/8/3P4/8/8/8/4K3 b - -");
  std::string out = RunScore();
  EXPECT_NE(out.find("material evaluation.................   1.00\n"), std::string::npos) << out;
  // The number of dots matters: the passed pawn line also contains "pawn evaluation", but with
  // fewer dots, so it cannot match here.
  EXPECT_NE(out.find("pawn evaluation.....................   0.28\n"), std::string::npos) << out;
  EXPECT_NE(out.find("king safety evaluation..............   0.00\n"), std::string::npos) << out;
  EXPECT_NE(out.find("total evaluation....................   1.28\n"), std::string::npos) << out;
}

}  // namespace
