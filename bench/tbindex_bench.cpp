// Endgame table index functions: nanoseconds per call through the catalogue, as the
// probe calls them, over random legal positions of every table side of a range.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "support/tb_index_positions.h"

namespace {

// One prepared call: the catalogue's function for a table side, the shape from which the reference
// routine computes the same index, and the position both take their arguments from.
struct IndexCall {
  TbIndexFunction fn;
  IndexShape shape;
  TbTestPosition position;
};

// Goes over the entries eight times with both sides, so n entries give 16n calls. The fixed seed
// makes a rerun of the same program time the same positions in the same order.
std::vector<IndexCall> BuildCalls(int first_entry, int last_entry) {
  BuildTbIndexTables();
  std::mt19937_64 rng(11);
  std::vector<IndexCall> calls;
  for (int round = 0; round < 8; ++round) {
    for (int e = first_entry; e <= last_entry; ++e) {
      const TbMaterial m = TbMaterialOf(e);
      for (int side = 0; side < 2; ++side) {
        // Only shapes that allow en passant get such a position, and only in rounds 0 and 4, a
        // quarter of their calls.
        bool ep = TbShapeOf(e, side).en_passant && round % 4 == 0;
        calls.push_back(
            {tb_catalogue[e].index_fn[side], TbShapeOf(e, side), RandomLegalTbPosition(m, side, ep, rng)});
      }
    }
  }
  // Breaks up the catalogue order, so the function pointers do not follow one another in a regular
  // pattern.
  std::shuffle(calls.begin(), calls.end(), rng);
  return calls;
}

// Through the members, or through the reference routine on the same shapes (what the
// specialisation saves).
void RunIndexCalls(benchmark::State& state, const std::vector<IndexCall>& calls, bool reference) {
  // The list must not be empty, as calls[0] is read before the first wrap test.
  size_t i = 0;
  uint64_t sum = 0;
  for (auto _ : state) {
    const IndexCall& c = calls[i];
    const TbTestPosition& p = c.position;
    sum += reference ? ComputeReferenceTbIndex(c.shape, p.first, p.second, p.ep, p.flip)
                     : c.fn(p.first, p.second, p.ep, p.flip);
    if (++i == calls.size()) i = 0;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}

// Built on first use and then kept, so the member and the reference benchmark run through
// identical calls.
const std::vector<IndexCall>& ThreeToFiveManCalls() {
  static const std::vector<IndexCall> calls = BuildCalls(1, kTbFirstSixManEntry - 1);
  return calls;
}

void BM_TbIndexThreeToFiveMen(benchmark::State& state) { RunIndexCalls(state, ThreeToFiveManCalls(), false); }
BENCHMARK(BM_TbIndexThreeToFiveMen);

void BM_TbIndexReferenceThreeToFiveMen(benchmark::State& state) {
  RunIndexCalls(state, ThreeToFiveManCalls(), true);
}
BENCHMARK(BM_TbIndexReferenceThreeToFiveMen);

const std::vector<IndexCall>& SixManCalls() {
  static const std::vector<IndexCall> calls = BuildCalls(kTbFirstSixManEntry, kTbCatalogueEntries - 1);
  return calls;
}

void BM_TbIndexSixMen(benchmark::State& state) { RunIndexCalls(state, SixManCalls(), false); }
BENCHMARK(BM_TbIndexSixMen);

void BM_TbIndexReferenceSixMen(benchmark::State& state) { RunIndexCalls(state, SixManCalls(), true); }
BENCHMARK(BM_TbIndexReferenceSixMen);

}  // namespace
