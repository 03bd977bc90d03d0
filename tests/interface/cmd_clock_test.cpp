/*
 * Sends clock commands as text lines and reads the result from the engine's global settings, which
 * hold times in hundredths of a second. The fixture copies those settings before a test and writes
 * them back afterwards. The hash tables and the adaptive size bounds lie outside that copy, so the
 * adaptive test restores them itself at its end.
 */
#include "interface/cmd_clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "interface/cmd_tables.h"
#include "interface/commands.h"
#include "interface/input.h"
#include "search/hash.h"
#include "search/timecontrol.h"
#include "support/command_line.h"
#include "support/test_support.h"

namespace {

// The time-control settings, put back after each test.
struct ClockFixture : testing::Test {
  // saved[i] belongs to settings[i], so a setting added to the list also needs the 11 raised in
  // both arrays and both loops.
  int saved[11] = {};
  int* settings[11] = {&control_moves,      &control_time,     &secondary_moves,   &secondary_time,
                       &moves_to_control,   &time_increment,   &time_control_kind, &engine_time_left,
                       &opponent_time_left, &move_time_target, &adaptive_nps};
  void SetUp() override {
    EnsureEngineInitialised();
    for (int i = 0; i < 11; i++) saved[i] = *settings[i];
  }
  void TearDown() override {
    for (int i = 0; i < 11; i++) *settings[i] = saved[i];
  }
};

TEST_F(ClockFixture, LevelTakesTheFormsFrontEndsSend) {
  struct Row {
    const char* line;
    int kind, moves, time, increment;
  };
  // A move count of 0 gives kind 1 and 1000 moves. Time is in minutes, with seconds after a colon
  // or a fraction: 2:30 is 150 seconds, stored as 15000. The increment is in seconds, so 2.25
  // becomes 225.
  const Row rows[] = {
      {"level 40 5 0", 0, 40, 30000, 0},        {"level 0 5 3", 1, 1000, 30000, 300},
      {"level 40 0:30 0", 0, 40, 3000, 0},      {"level 0 2:30 1", 1, 1000, 15000, 100},
      {"level 0 1 0.5", 1, 1000, 6000, 50},     {"level 60 0.5 0", 0, 60, 3000, 0},
      {"level 30 90 2.25", 0, 30, 540000, 225},
  };
  for (const Row& row : rows) {
    OutputOf(row.line);
    EXPECT_EQ(time_control_kind, row.kind) << row.line;
    EXPECT_EQ(control_moves, row.moves) << row.line;
    EXPECT_EQ(secondary_moves, row.moves) << row.line;
    EXPECT_EQ(moves_to_control, row.moves) << row.line;
    EXPECT_EQ(control_time, row.time) << row.line;
    EXPECT_EQ(secondary_time, row.time) << row.line;
    EXPECT_EQ(engine_time_left, row.time) << row.line;
    EXPECT_EQ(opponent_time_left, row.time) << row.line;
    EXPECT_EQ(time_increment, row.increment) << row.line;
  }
}

TEST_F(ClockFixture, HugeTimesAreCappedAt100Hours) {
  const char* lines[] = {"level 40 99999999999 99999999999", "level 40 99999:99:99 0", "time 40 9e300",
                         "settc 40 99999999999999 99999999999999"};
  for (const char* line : lines) {
    OutputOf(line);
    EXPECT_GT(engine_time_left, 30000000) << line;
    // 100 hours are 360000 seconds, or 36000000 hundredths; the lower bound catches a value that
    // wrapped.
    EXPECT_LE(engine_time_left, 36000000) << line;
    EXPECT_GE(time_increment, 0) << line;
    EXPECT_LE(time_increment, 360000) << line;
  }
}

TEST_F(ClockFixture, AdaptiveSizingTakesTheTargetInWholeSeconds) {
  adaptive_nps = 100000;
  adaptive_hash_min = adaptive_hash_max = 1 << 20;
  adaptive_pawn_hash_min = adaptive_pawn_hash_max = 1 << 18;
  std::string out = OutputOf("level 40 5 0");
  // 40 moves in 5 minutes: 7.5 seconds a move.
  EXPECT_EQ(move_time_target, 7) << out;
  // Equal bounds leave one size: 1048576 / 48 bytes is 21845 buckets, rounded down to the power of
  // two 16384.
  EXPECT_EQ(tt_bucket_count, 16384) << out;
  EXPECT_EQ(pawn_tt_entry_count, 8192) << out;
  adaptive_hash_min = adaptive_hash_max = adaptive_pawn_hash_min = adaptive_pawn_hash_max = 0;
  OutputOf("hash 3M");
  OutputOf("hashp 768K");
}

}  // namespace
