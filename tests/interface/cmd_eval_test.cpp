/*
 * Checks the score report and the command that sets evaluation terms. The score tests put a
 * position on the global board, run the command with standard output captured and compare the
 * printed parts. The other test sends "evaluation" lines and then looks at the term values in
 * memory, so it sees changes that the reply alone would not show.
 */
#include "interface/cmd_eval.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/board.h"
#include "core/context.h"
#include "search/eval/eval_positions.h"
#include "search/eval/terms.h"
#include "support/command_line.h"
#include "support/engine_fixture.h"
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
  // The whole report is compared, so wording, dot padding and line order count as well as the
  // numbers. Only two parts are not zero here: 0.10 + 0.04 = 0.14.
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
  // 1.00 + 0.28 + 0.00 = 1.28. The pawn is White's and the parts stay positive although Black is
  // to move, so the sign does not follow the side to move.
  EXPECT_NE(out.find("material evaluation.................   1.00\n"), std::string::npos) << out;
  EXPECT_NE(out.find("pawn evaluation.....................   0.28\n"), std::string::npos) << out;
  EXPECT_NE(out.find("king safety evaluation..............   0.00\n"), std::string::npos) << out;
  EXPECT_NE(out.find("total evaluation....................   1.28\n"), std::string::npos) << out;
}

struct EvaluationValues : EngineFixture {
  ScopedValue<int32_t> keep_pawn{pawn_value};
  ScopedValue<int32_t> keep_knight{knight_value};
};

// A value that is no number would be read as 0: it is named and nothing changes.
TEST_F(EvaluationValues, TextThatIsNoNumberIsNamedAndChangesNothing) {
  const int32_t* connected = eval_term_value_ptrs[33];
  // A copy of the eight values behind the live pointer. In the row with x, the good numbers 1 2 3
  // come before the bad word, so a command that stored values while still reading would no longer
  // match this copy.
  const std::vector<int32_t> table(connected, connected + 8);
  const struct {
    const char* line;
    const char* reply;
  } rows[] = {
      {"evaluation 1 abc", "ERROR.  abc is not a number.\n"},
      {"evaluation 1 12x", "ERROR.  12x is not a number.\n"},
      {"evaluation 2 -", "ERROR.  - is not a number.\n"},
      {"evaluation 33 1 2 3 x 5 6 7 8", "ERROR.  x is not a number.\n"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(OutputOf(row.line), row.reply) << row.line;
    EXPECT_EQ(pawn_value, 100) << row.line;
    EXPECT_EQ(knight_value, 300) << row.line;
    EXPECT_EQ(std::vector<int32_t>(connected, connected + 8), table) << row.line;
  }
  // A sign is part of a number.
  OutputOf("evaluation 2 +310");
  EXPECT_EQ(knight_value, 310);
  OutputOf("evaluation 2 300");  // the board's material counted with the usual value again
}

}  // namespace
