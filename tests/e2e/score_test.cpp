#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

const char kStartScore[] =
    "note: scores are for the white side\n"
    "material evaluation.................   0.00\n"
    "development.........................   0.00\n"
    "pawn evaluation.....................   0.10\n"
    "passed pawn evaluation..............   0.00\n"
    "passed pawn race evaluation.........   0.00\n"
    "king safety evaluation..............   0.04\n"
    "interactive piece evaluation........   0.00\n"
    "total evaluation....................   0.14\n";

TEST(ScoreCommand, StartPositionRightAfterStartUp) {
  EngineRun run = RunEngine("score\nquit\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find(kStartScore), std::string::npos) << run.out;
  // The root side was already the side not to move: nothing is cleared.
  EXPECT_EQ(run.out.find("clearing hash tables"), std::string::npos) << run.out;
}

TEST(ScoreCommand, SetUpPositionWithBlackToMove) {
  // The lone d5 passer of the evaluation tests; the root side becomes White, the other
  // side than at start-up, so the tables are cleared first.
  EngineRun run = RunEngine("setboard 4k3/8/8/3P4/8/8/8/4K3 b - -\nscore\nquit\n");
  EXPECT_NE(run.out.find("              clearing hash tables\n"
                         "note: scores are for the white side\n"
                         "material evaluation.................   1.00\n"
                         "development.........................   0.00\n"
                         "pawn evaluation.....................   0.28\n"
                         "passed pawn evaluation..............   0.00\n"
                         "passed pawn race evaluation.........   0.00\n"
                         "king safety evaluation..............   0.00\n"
                         "interactive piece evaluation........   0.00\n"
                         "total evaluation....................   1.28\n"),
            std::string::npos)
      << run.out;
}

}  // namespace
