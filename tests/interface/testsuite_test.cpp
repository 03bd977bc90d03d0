// The reports of test runs and the benchmark at the edges of their arithmetic, and the
// measuring commands while a search runs.
#include "interface/testsuite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "interface/benchmark.h"
#include "interface/commands.h"
#include "interface/input.h"
#include "search/status.h"
#include "support/engine_fixture.h"

namespace {

// Adds nothing to EngineFixture; it only gives these tests their own suite name.
struct MeasuringReports : EngineFixture {};

std::string BenchReport(uint64_t nodes, int64_t time) {
  testing::internal::CaptureStdout();
  PrintBenchmarkReport(nodes, time);
  return testing::internal::GetCapturedStdout();
}

// Times are in hundredths of a second. From one second up, the fraction is dropped first: 2536
// counts as 25 seconds, so 90664968 / 25 gives 3626598 and 64000 / 2500 gives 25.6. Below one
// second the hundredths are used directly: 1000 nodes in 50 give 2000 per second. A time of 0
// counts as 1, which avoids a division by zero and gives 100000.
TEST_F(MeasuringReports, BenchSpeedsUseWholeSecondsAndSurviveARunUnderOneSecond) {
  const struct {
    uint64_t nodes;
    int64_t time;
    const char* report;
  } cases[] = {
      {90664968, 2536,
       "Total nodes: 90664968\nRaw nodes per second: 3626598\nTotal elapsed time: 25\n"
       "SMP time-to-ply measurement: 25.600000\n"},
      // Beyond 32 bits of nodes.
      {10000000000ULL, 1000,
       "Total nodes: 10000000000\nRaw nodes per second: 1000000000\nTotal elapsed time: 10\n"
       "SMP time-to-ply measurement: 64.000000\n"},
      {1000, 50,
       "Total nodes: 1000\nRaw nodes per second: 2000\nTotal elapsed time: 0\n"
       "SMP time-to-ply measurement: 1280.000000\n"},
      {1000, 0,
       "Total nodes: 1000\nRaw nodes per second: 100000\nTotal elapsed time: 0\n"
       "SMP time-to-ply measurement: 64000.000000\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(BenchReport(c.nodes, c.time), c.report) << c.nodes << " " << c.time;
}

TEST_F(MeasuringReports, ASuiteThatTookNoTimeStillReportsItsSpeed) {
  TestTotals totals;
  totals.tried = 3;
  totals.right = 2;
  totals.nodes = 5000000000ULL;
  totals.depth = 10;
  // Zero is counted as one hundredth of a second, so the speed is 5000000000 * 100, twelve digits
  // that fill the column right up to the dots. Percentages are truncated, so 66 and 33 do not add
  // up to 100, and the depth is a sum over positions: 10 / 3 prints as 3.3.
  totals.time = 0;
  testing::internal::CaptureStdout();
  PrintTestSummary(totals);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n\n\ntest results summary:\n\n"
            "total positions searched..........           3\n"
            "number right......................           2\n"
            "number wrong......................           1\n"
            "percentage right..................          66\n"
            "percentage wrong..................          33\n"
            "total nodes searched..............  5000000000\n"
            "average search depth..............         3.3\n"
            "nodes per second..................500000000000\n");
  // Nothing tried, nothing reported.
  testing::internal::CaptureStdout();
  // With no positions tried, the averages and percentages would have a zero divisor.
  PrintTestSummary(TestTotals{});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(MeasuringReports, MeasuringCommandsAreRefusedWhileASearchRuns) {
  ScopedValue pondering(ponder_search_active, uint8_t{1});
  for (const char* line : {"bench", "test x.epd", "evtest x.epd"}) {
    // ExecuteCommand is handed only the context, so the command text has to be placed in the
    // global input_line first.
    std::snprintf(input_line, sizeof input_line, "%s", line);
    EXPECT_EQ(ExecuteCommand(search_context), kCommandRefused) << line;
  }
}

}  // namespace
