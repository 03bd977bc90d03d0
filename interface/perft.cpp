#include "interface/perft.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/board.h"
#include "core/perft.h"
#include "core/printer.h"
#include "interface/input.h"

uint64_t perft_total = 0;

void CountLeafMoves(SearchContext* ctx, int ply, int depth, int wtm) {
  perft_total += CountPerftLeaves(ctx, ply, depth, wtm);
}

namespace {
long ProcessorMilliseconds() { return static_cast<long>(std::clock() * 1000.0 / CLOCKS_PER_SEC); }

// Waits for the processor clock to tick over, so that a measurement starts on a tick.
long WaitForClockTick() {
  long start = ProcessorMilliseconds();
  long now;
  while ((now = ProcessorMilliseconds()) == start) {
  }
  return now;
}
}  // namespace

int RunPerftCommand(SearchContext* ctx) {
  if (command_word_count < 2) {
    std::printf("usage:  perftest <depth>\n");
    std::fflush(stdout);
    return 1;
  }
  int depth = std::atoi(command_words[1]);
  // Deeper counts would run past the per-ply arrays.
  if (depth <= 0 || depth > kMaxPerftDepth) {
    PrintForClass(kShowGeneral, "usage:  perft <maxply>\n");
    return 1;
  }
  long start = WaitForClockTick();
  ctx->ply_state[1] = ctx->ply_state[0];
  ctx->list_marks[1] = ctx->move_pool;
  perft_total = 0;
  CountLeafMoves(ctx, 1, depth, wtm);
  double seconds = (ProcessorMilliseconds() - start) * 0.001;
  std::printf("total moves=%" PRIu64 "  time=%.2f\n", perft_total, seconds);
  std::fflush(stdout);
  return 1;
}
