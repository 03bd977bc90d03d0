#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

// Each control is set in a fresh process (pondering on, no "computer") and the engine
// then searches one ply, which prints the budget line.
TEST(SearchBudget, LineForEachControl) {
  struct Row {
    const char* commands;
    const char* line;
  };
  const Row rows[] = {
      {"", "              time surplus   0.00  time limit 30.00 (3:30)\n"},
      {"level 40 5 0\n", "              time surplus   0.00  time limit 7.50 (52.50)\n"},
      {"level 0 5 3\n", "              time limit 13.88 (1:28)\n"},
      {"st 5\n", "              time surplus   0.00  time limit 5.00 (5.00)\n"},
      {"ponder off\n", "              time surplus   0.00  time limit 22.50 (3:30)\n"},
  };
  for (const Row& r : rows) {
    EngineRun run = RunEngine(std::string(r.commands) + "sd 1\ngo\n");
    EXPECT_EQ(run.status, 0) << r.commands;
    EXPECT_TRUE(Contains(run.out, r.line)) << r.commands << run.out;
  }
}

// The engine plays its own moves: after "go" and after each move of the opponent.
TEST(SearchGame, EngineAnswersEveryMove) {
  EngineRun run = RunEngine("sd 4\ngo\ne5\nNc6\n");
  EXPECT_EQ(run.status, 0);
  std::string record = ReadFileText(run.dir + "/game.001");
  ASSERT_EQ(record.size(), 50u) << record;  // three moves of the engine, two of the opponent
  EXPECT_EQ(record.substr(10, 10), "       e5\n");
  EXPECT_TRUE(Contains(run.out, "White(3): ")) << run.out;
}

// Mate and stalemate end the game with the result line.
TEST(SearchGame, MateAndStalemateAtTheRoot) {
  EngineRun mated = RunEngine("setboard 7k/6Q1/6K1/8/8/8/8/8 b\ngo\n");
  EXPECT_TRUE(Contains(mated.out, "                                    (no moves)\n")) << mated.out;
  EXPECT_TRUE(Contains(mated.out, "1-0 {White mates}\n")) << mated.out;
  EngineRun stalemate = RunEngine("setboard 7k/5Q2/6K1/8/8/8/8/8 b\ngo\n");
  EXPECT_TRUE(Contains(stalemate.out, "                                    (no moves)\n")) << stalemate.out;
  EXPECT_TRUE(Contains(stalemate.out, "stalemate\n")) << stalemate.out;
}

}  // namespace
