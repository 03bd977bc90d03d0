#include "search/timecontrol.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/context.h"
#include "interface/game.h"
#include "search/ponder.h"
#include "search/root.h"
#include "search/status.h"
#include "support/scoped_value.h"
#include "support/test_support.h"

namespace {

// The clocks and settings as a fresh process has them (pondering on, no "computer").
void ResetClocks() {
  clock_kind = 1;
  time_control_kind = 0;
  control_moves = 60;
  control_time = 180000;
  secondary_moves = 30;
  secondary_time = 90000;
  moves_to_control = 60;
  engine_time_left = 180000;
  opponent_time_left = 180000;
  time_increment = 0;
  operator_reserve = 0;
  time_surplus = 0;
  time_usage_adjust = 0;
  fixed_move_time = 0;
  tournament_mode = 0;
  ponder_enabled = 1;
  game_move_number = 1;
  obvious_move_found = 0;
  book_search_active = 0;
}

// "level moves minutes increment" as the command sets the clocks.
void SetLevel(int moves, int minutes, int increment) {
  time_increment = increment * 100;
  time_control_kind = moves == 0 ? 1 : 0;
  control_moves = moves == 0 ? 1000 : moves;
  secondary_moves = moves_to_control = control_moves;
  control_time = secondary_time = engine_time_left = opponent_time_left = minutes * 6000;
}

TEST(TimeBudget, LinesForEachKindOfControl) {
  EnsureEngineInitialised();
  struct Row {
    const char* name;
    std::function<void()> setup;
    const char* line;
    int target, hard;
  };
  const Row rows[] = {
      {"default controls", [] {}, "              time surplus   0.00  time limit 30.00 (3:30)\n", 3000, 21000},
      {"40 moves in 5 minutes", [] { SetLevel(40, 5, 0); },
       "              time surplus   0.00  time limit 7.50 (52.50)\n", 750, 5250},
      {"5 minutes + 3 s increment", [] { SetLevel(0, 5, 3); }, "              time limit 13.88 (1:28)\n", 1388, 8888},
      {"st 5", [] { fixed_move_time = 500; }, "              time surplus   0.00  time limit 5.00 (5.00)\n", 500, 500},
      {"sudden death without increment", [] { SetLevel(0, 5, 0); }, "              time limit 7.50 (52.50)\n", 750,
       5250},
      {"pondering off", [] { ponder_enabled = 0; }, "              time surplus   0.00  time limit 22.50 (3:30)\n",
       2250, 21000},
      {"usage +10", [] { time_usage_adjust = 10; },
       "              time surplus   0.00  time limit 33.00 (3:30)/(10)\n", 3300, 21000},
      {"easy move", [] { obvious_move_found = 1; },
       "              time surplus   0.00  time limit 30.00 (3:30) [easy move]\n", 3000, 21000},
      // A moves count of 0 (the command-line pair "0 30") is sudden death, not a division by zero.
      {"zero moves from the command line",
       [] {
         control_moves = secondary_moves = 0;
         control_time = secondary_time = engine_time_left = 30 * 6000;
       },
       "              time limit 45.00 (5:15)\n", 4500, 31500},
      {"zero moves to the control", [] { moves_to_control = 0; },
       "              time surplus  29:30  time limit 1:00 (7:00)\n", 6000, 42000},
      // The last move before the control with less than twice the target left: the
      // target is cut to half the clock, never the whole clock.
      {"last move before the control, little time", [] {
         moves_to_control = 1;
         engine_time_left = opponent_time_left = 5000;
       },
       "              time surplus  20.00  time limit 25.00 (25.00)\n", 2500, 2500},
      // The hard limit never falls below the target, whatever the operator reserve.
      {"operator reserve beyond the clock", [] { operator_reserve = 10000; },
       "              time surplus   0.00  time limit 0.05 (0.05)\n", 5, 5},
  };
  for (const Row& r : rows) {
    ResetClocks();
    r.setup();
    testing::internal::CaptureStdout();
    BudgetSearchTime(1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, r.line) << r.name;
    EXPECT_EQ(move_time_target, r.target) << r.name;
    EXPECT_EQ(move_time_hard_limit, r.hard) << r.name;
    EXPECT_GE(move_time_hard_limit, move_time_target) << r.name;
  }
  ResetClocks();
}

// Products of the longest clock and the most moves to the control exceed an int.
TEST(TimeBudget, ExtremeClocksDoNotOverflow) {
  ResetClocks();
  SetLevel(1, 6000, 0);
  moves_to_control = 1000;
  operator_reserve = 500;
  for (int increment : {0, 6000}) {
    time_increment = increment;
    testing::internal::CaptureStdout();
    BudgetSearchTime(1);
    testing::internal::GetCapturedStdout();
    EXPECT_GT(move_time_target, 0);
    EXPECT_GE(move_time_hard_limit, move_time_target);
    EXPECT_LE(move_time_hard_limit, engine_time_left / 2);
  }
  ResetClocks();
}

TEST(TimeBudget, BehindOnTimeAndPonderSearch) {
  EnsureEngineInitialised();
  ResetClocks();
  SetLevel(0, 5, 0);
  engine_time_left = 1000;
  opponent_time_left = 40000;
  testing::internal::CaptureStdout();
  BudgetSearchTime(1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "tavrok is behind 32.0 on time, reducing by 1/96.\n"
            "              time limit 0.00 (1.75)\n");
  EXPECT_EQ(move_time_target, 1);

  ResetClocks();
  fixed_move_time = 500;
  testing::internal::CaptureStdout();
  BudgetSearchTime(2);  // the short search for a move to ponder on prints nothing
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(move_time_target, 50);
  EXPECT_EQ(move_time_hard_limit, 150);
  ResetClocks();
}

TEST(TimeBudget, ChargingTheClocks) {
  EnsureEngineInitialised();
  ResetClocks();
  SetLevel(2, 1, 2);  // 2 moves in a minute, 2 s increment
  ChargeClockTime(1000, 1);
  EXPECT_EQ(opponent_time_left, 6000 - 1000 + 200);
  ChargeClockTime(99999, 1);  // more than the clock holds: it empties, then the increment
  EXPECT_EQ(opponent_time_left, 200);
  ChargeClockTime(500, 0);
  EXPECT_EQ(engine_time_left, 6000 - 500 + 200);
  EXPECT_EQ(moves_to_control, 1);
  testing::internal::CaptureStdout();
  ChargeClockTime(500, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "time control reached\n");
  EXPECT_EQ(moves_to_control, 2);
  EXPECT_EQ(engine_time_left, 5700 - 500 + 6000 + 200);
  ResetClocks();
}

}  // namespace

#include "core/clock.h"
#include "search/iterate.h"

namespace {

TEST(StopTest, AnswersByTimeScoreAndPlace) {
  EnsureEngineInitialised();
  SearchContext* ctx = search_context;
  struct Row {
    const char* name;
    int elapsed;
    int drop;          // root_search_value - root_running_alpha
    int handed_out;    // root entries with bit 128
    int fail_low;      // fail-low bits of the first entry
    int hard;
    int obvious;
    int pondering;
    int tree_answer;   // asked inside the tree (default 0)
    int root_answer;   // asked at the root (default 1)
  };
  const Row rows[] = {
      {"below the target", 500, 0, 2, 0, 5000, 0, 0, 0, 0},
      {"steady score past the target", 1200, 0, 2, 0, 5000, 0, 0, 0, 1},
      {"steady score past twice the target", 2100, 0, 2, 0, 5000, 0, 0, 1, 1},
      {"first move still searched", 1200, 0, 1, 0, 5000, 0, 0, 1, 1},
      {"past the hard limit", 6000, 0, 2, 0, 5000, 0, 0, 1, 1},
      {"pondering never stops on time", 6000, 0, 2, 0, 5000, 0, 1, 0, 0},
      {"score dropped, time left", 3000, 100, 2, 0, 100000, 0, 0, 0, 0},
      {"score dropped, past seven targets", 8000, 100, 2, 0, 100000, 0, 0, 1, 1},
      {"first move failed low", 1200, 0, 2, 1, 100000, 0, 0, 0, 0},
      {"easy move after a third", 400, 0, 2, 0, 5000, 1, 0, 1, 1},
  };
  for (const Row& r : rows) {
    ResetClocks();
    clock_kind = 1;
    move_time_target = 1000;
    move_time_hard_limit = r.hard;
    engine_time_left = 100000;
    current_iteration = 5;
    root_move_count = 3;
    for (int i = 0; i < 3; i++) root_move_list[i].search_flags = i < r.handed_out ? kRootHandedOut : 0;
    root_move_list[0].search_flags |= static_cast<uint8_t>(r.fail_low);
    root_window_alpha = -40;
    root_search_value = 20;
    root_running_alpha = 20 - r.drop;
    obvious_move_found = r.obvious;
    ponder_search_active = static_cast<uint8_t>(r.pondering);
    ctx->nodes = 0;
    search_start_time = GetClockTime(1) - r.elapsed;
    EXPECT_EQ(IsTimeToStop(ctx, 0), r.tree_answer) << r.name;
    EXPECT_EQ(IsTimeToStop(ctx, 1), r.root_answer) << r.name;
  }
  ponder_search_active = 0;
  ResetClocks();
  // The node limit stops even a ponder search; a single legal move stops after iteration 4.
  {
    ScopedValue limit(node_limit, 1000);
    ScopedValue pondering(ponder_search_active, 1);
    ctx->nodes = 1001;
    current_iteration = 1;
    EXPECT_EQ(IsTimeToStop(ctx, 0), 1);
  }
  root_move_count = 1;
  EXPECT_EQ(IsTimeToStop(ctx, 0), 0);
  current_iteration = 5;
  EXPECT_EQ(IsTimeToStop(ctx, 0), 1);
  root_move_count = 0;
  ctx->nodes = 0;
  current_iteration = 0;
  move_time_target = 100;
}

}  // namespace
