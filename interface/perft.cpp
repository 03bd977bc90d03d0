/*
 * Checks the depth argument, seeds ply 1 from the game's ply 0, then counts and prints the total
 * with the processor time used.
 */
#include "interface/perft.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "core/board.h"
#include "core/clock.h"
#include "core/perft.h"
#include "core/printer.h"
#include "interface/input.h"

uint64_t perft_total = 0;

void CountLeafMoves(SearchContext* ctx, int ply, int depth, int wtm) {
  perft_total += CountPerftLeaves(ctx, ply, depth, wtm);
}

int RunPerftCommand(SearchContext* ctx) {
  if (command_word_count < 2) {
    std::printf("usage:  perftest <depth>\n");
    std::fflush(stdout);
    return 1;
  }
  // Text that is no number gives 0 here and so ends in the usage message.
  int depth = std::atoi(command_words[1]);
  // Deeper counts would run past the per-ply arrays.
  if (depth <= 0 || depth > kMaxPerftDepth) {
    PrintForClass(kShowGeneral, "usage:  perft <maxply>\n");
    return 1;
  }
  long start = WaitForProcessorClockTick();
  // The count starts at ply 1, so its state and move list start must be set first.
  ctx->ply_state[1] = ctx->ply_state[0];
  ctx->list_marks[1] = ctx->move_pool;
  perft_total = 0;
  CountLeafMoves(ctx, 1, depth, wtm);
  // Milliseconds become seconds: 1500 prints as 1.50.
  double seconds = (GetProcessorMilliseconds() - start) * 0.001;
  std::printf("total moves=%" PRIu64 "  time=%.2f\n", perft_total, seconds);
  std::fflush(stdout);
  return 1;
}
