/*
 * Searches a fixed list of positions to fixed depths and reports the nodes and speed of the whole
 * run. The command goes through RunOutsideAnalysis to RunBenchmark, which sets each position up at
 * the root, searches it and adds its nodes and time to the totals. Limits and display mask are
 * globals, so they are changed for the run and put back after the loop.
 */
#include "interface/benchmark.h"

#include <cinttypes>
#include <cstdio>

#include "core/fen.h"
#include "core/game_state.h"
#include "core/printer.h"
#include "core/settings.h"
#include "core/words.h"
#include "interface/analyze.h"
#include "interface/commands.h"
#include "interface/game.h"
#include "interface/input.h"
#include "interface/testsuite.h"
#include "search/iterate.h"
#include "search/status.h"
#include "search/timecontrol.h"

namespace {

constexpr int kBenchSafetyTime = 90000;  // 15 minutes per search at most

// Sets up a bench position through the FEN reader, as a new position of its own.
void SetUpBenchPosition(SearchContext* ctx, const BenchPosition& position) {
  // The words go into the shared command_words array, so those of the command that started the run
  // are overwritten.
  const int count = SplitIntoWords(position.fen, command_words, " ");
  ParseFenPosition(&ctx->ply_state[0], count, command_words, 0);
}

}  // namespace

void PrintBenchmarkReport(uint64_t nodes, int64_t time) {
  const int64_t seconds = time / 100;
  // Under one second the speeds come from the hundredths.
  const double speed_seconds = seconds > 0 ? static_cast<double>(seconds) : (time > 0 ? time : 1) / 100.0;
  // 3,000,000 nodes in 250 hundredths count as 2 whole seconds, giving 1,500,000; in 50 hundredths
  // they are divided by 0.5, giving 6,000,000.
  const uint64_t speed = seconds > 0 ? nodes / static_cast<uint64_t>(seconds)
                                     : static_cast<uint64_t>(static_cast<double>(nodes) / speed_seconds);
  PrintForClass(kShowAlways, "Total nodes: %" PRIu64 "\n", nodes);
  PrintForClass(kShowAlways, "Raw nodes per second: %" PRIu64 "\n", speed);
  PrintForClass(kShowAlways, "Total elapsed time: %" PRId64 "\n", seconds);
  PrintForClass(kShowAlways, "SMP time-to-ply measurement: %f\n", 640.0 / speed_seconds);
}

void RunBenchmark() {
  SearchContext* ctx = search_context;
  // Saved before BeginTestRun and restored after EndTestRun, so nothing done to these three in
  // between outlasts the run.
  const int saved_move_time = fixed_move_time;
  const int saved_depth_limit = depth_limit;
  const int saved_display = display_class_mask;
  BeginTestRun();
  display_class_mask = kShowMoveTimes;
  fixed_move_time = kBenchSafetyTime;

  PrintForClass(kShowAlways, "Running benchmark. . .\n");
  uint64_t nodes = 0;
  int64_t time = 0;
  for (const BenchPosition& position : kBenchPositions) {
    PrintDirect(".");
    SetUpBenchPosition(ctx, position);
    depth_limit = position.depth;
    SearchTestPosition(ctx);
    nodes += ctx->nodes;
    time += search_end_time - move_start_time;
  }
  PrintDirect("\n");
  PrintBenchmarkReport(nodes, time);

  EndTestRun();
  fixed_move_time = saved_move_time;
  depth_limit = saved_depth_limit;
  display_class_mask = saved_display;
  BeginNextGame(0);
}

int RunBenchCommand(SearchContext* /*ctx*/) {
  RunOutsideAnalysis(RunBenchmark);
  return kCommandDone;
}
