/*
 * Times lowest-square, highest-square and bit-count calls over 256 generated sets, counting each
 * set bit as one processed item.
 */
#include <benchmark/benchmark.h>

#include "core/bits.h"
#include "support/test_support.h"

namespace {

// Scans of pseudo-random sets, as move generation walks its target sets.
void BM_ScanSets(benchmark::State& state) {
  EnsureEngineInitialised();
  Bitboard sets[256];
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (Bitboard& s : sets) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    // ANDing with the shifted copy keeps about a quarter of the bits and leaves the top 17 clear.
    s = x & (x >> 17);
  }
  int64_t squares = 0;
  for (auto _ : state) {
    int sum = 0;
    for (Bitboard s : sets)
      for (Bitboard t = s; t; t &= t - 1) sum += FindLowestSquare(t) + FindHighestSquare(t);
    benchmark::DoNotOptimize(sum);
    for (Bitboard s : sets) squares += CountBits(s);
  }
  state.SetItemsProcessed(squares);
}
BENCHMARK(BM_ScanSets);

}  // namespace
