/*
 * Runs whole searches with printing masked off, in two benchmarks of one iteration per run. The
 * first reports nodes and speed for a bench position, the second searches one position twice and
 * fails when the node counts or the first moves differ.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/context.h"
#include "core/printer.h"
#include "search/search_helpers.h"
#include "support/scoped_value.h"
#include "support/test_support.h"

namespace {

// The bench positions at their benchmark depths; TAVROK_BENCH_DEPTH adds to them (or takes from them).
void BM_SearchBenchPosition(benchmark::State& state) {
  EnsureEngineInitialised();
  const char* delta_text = std::getenv("TAVROK_BENCH_DEPTH");
  // An unset variable and text without a number both give 0, which keeps the position's own depth.
  const int delta = delta_text ? std::atoi(delta_text) : 0;
  const BenchPosition& p = kBenchPositions[state.range(0)];
  const int depth = p.short_depth + delta;
  ScopedValue silent(display_class_mask, 0);
  uint64_t nodes = 0;
  for (auto _ : state) nodes += SearchBenchPosition(p, depth);
  state.counters["depth"] = depth;
  // The same total is given twice: divided by iterations here, by elapsed time below.
  state.counters["nodes"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kAvgIterations);
  state.counters["nps"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SearchBenchPosition)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same position to the same depth twice from a fresh start: the same tree.
void BM_SearchIsDeterministic(benchmark::State& state) {
  EnsureEngineInitialised();
  const BenchPosition& p = kBenchPositions[5];
  ScopedValue silent(display_class_mask, 0);
  bool same = true;
  for (auto _ : state) {
    uint64_t first = SearchBenchPosition(p, 8);
    // Read now, because the second search leaves its own line in the same place.
    PackedMove first_move = search_context->ply_lines[0].moves[1];
    uint64_t second = SearchBenchPosition(p, 8);
    same = same && first == second && first_move == search_context->ply_lines[0].moves[1];
  }
  state.counters["deterministic"] = same ? 1 : 0;
  if (!same) state.SkipWithError("two searches of the same position differ");
}
BENCHMARK(BM_SearchIsDeterministic)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
