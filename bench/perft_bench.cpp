/*
 * Times CountPerftLeaves from two fixed positions at two depths each; the benchmarks supply only
 * the position and share one timing loop.
 */
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/context.h"
#include "core/perft.h"
#include "support/test_positions.h"
#include "support/test_support.h"

namespace {

// Leaves per second of the move-path counter from a fixed position.
void RunPerft(benchmark::State& state, const char* fen) {
  // Set up once, outside the timed loop, so the counter must leave the board as it found it.
  int side = SetTestPosition(fen);
  const int depth = static_cast<int>(state.range(0));
  uint64_t leaves = 0;
  for (auto _ : state) {
    uint64_t count = CountPerftLeaves(search_context, 1, depth, side);
    benchmark::DoNotOptimize(count);
    leaves += count;
  }
  // The library divides by elapsed time itself, so this must be the sum over the iterations.
  state.counters["leaves/s"] = benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsRate);
}

void BM_PerftStart(benchmark::State& state) {
  RunPerft(state, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}
BENCHMARK(BM_PerftStart)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_PerftKiwipete(benchmark::State& state) {
  RunPerft(state, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
}
BENCHMARK(BM_PerftKiwipete)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
