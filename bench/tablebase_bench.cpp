// Endgame table access: block decoding of compressed files, and the engine probe on
// cached blocks of three-, four- and five-man tables.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/tb_encoder.h"
#include "support/tb_solver.h"
#include "support/test_positions.h"
#include "support/test_support.h"
#include "tablebase/cache.h"
#include "tablebase/decode.h"
#include "tablebase/probe.h"
#include "tablebase/register.h"

namespace {

// Table-like bytes: runs of draws and wins with short noisy stretches.
std::vector<uint8_t> BenchTableBytes(size_t n) {
  std::mt19937 random(5);
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; i++)
    bytes[i] = (i / 61) % 4 == 0 ? static_cast<uint8_t>(100 + random() % 20)
                                 : static_cast<uint8_t>((i / 8) % 7 ? 0 : 120);
  return bytes;
}

void BM_DecodeTbBlock(benchmark::State& state) {
  constexpr int kBlocks = 32;
  std::vector<uint8_t> file = EncodeTbFile(BenchTableBytes(kBlocks * 8192));
  FILE* f = fmemopen(file.data(), file.size(), "rb");
  BlockDecoder* d = nullptr;
  DecodeContext* context = nullptr;
  if (ReadTbFileHeader(f, &d) != 0 || AllocDecodeContext(&context, kTbBlockBytes) != 0) {
    state.SkipWithError("the bench file does not read");
    return;
  }
  std::vector<uint8_t> out(8192);
  uint32_t block = 0;
  int size = 0;
  for (auto _ : state) {
    DecodeTbBlock(context, d, f, block, out.data(), &size);
    benchmark::DoNotOptimize(out.data());
    block = (block + 1) % kBlocks;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["compressed_ratio"] = static_cast<double>(file.size()) / (kBlocks * 8192.0);
  FreeDecodeContext(&context);
  FreeBlockDecoder(d);
  std::fclose(f);
}
BENCHMARK(BM_DecodeTbBlock);

// Tables for the probe benchmark: solved kqk, and files of zeros: kqkr, kppkp, kbnknn
// (six men, one part) and krppkp (six men with pawns, three parts).
bool PrepareProbeTables() {
  static int ready = -1;
  if (ready >= 0) return ready;
  EnsureEngineInitialised();
  static const std::string dir = MakeTempDir();
  static std::vector<uint8_t> cache(4 << 20);
  const uint64_t part = uint64_t{1} << 31;
  ready = WriteSolvedTbFiles(dir, false) && WriteSparseTbFile(dir + "/kqkr.nbw", 1563735, {}) &&
          WriteSparseTbFile(dir + "/kppkp.nbw", 84219361, {}) &&
          WriteSparseTbFile(dir + "/kbnknn.nbw", 2744597400, {}) &&
          WriteSparseTbFile(dir + "/krppkp.0.nbw", part, {}) &&
          WriteSparseTbFile(dir + "/krppkp.1.nbw", part, {}) &&
          WriteSparseTbFile(dir + "/krppkp.2.nbw", 4929998839 - 2 * part, {});
  InitTablebases(dir.c_str());
  AttachTbCacheBuffer(cache.data(), static_cast<int64_t>(cache.size()));
  return ready;
}

// Cached probes of one position.
void RunCachedProbes(benchmark::State& state, const char* fen) {
  if (!PrepareProbeTables()) {
    state.SkipWithError("the bench tables cannot be written");
    return;
  }
  const int side = SetTestPosition(fen);
  int score = 0;
  if (!ProbeTbScore(search_context, 1, side, &score)) state.SkipWithError("no table value");
  for (auto _ : state) {
    ProbeTbScore(search_context, 1, side, &score);
    benchmark::DoNotOptimize(score);
  }
  state.SetItemsProcessed(state.iterations());
}

// 3 to 6 men (kqk, kqkr, kppkp, kbnknn).
void BM_ProbeTbScore(benchmark::State& state) {
  const char* positions[] = {"8/8/8/2k5/8/8/8/Q3K3 w", "r3k3/8/8/8/8/8/8/3QK3 w",
                             "4k3/3p4/8/8/3PP3/8/8/4K3 w", "1n2k1n1/8/8/8/8/8/8/1NB1K3 w"};
  RunCachedProbes(state, positions[state.range(0) - 3]);
}
BENCHMARK(BM_ProbeTbScore)->DenseRange(3, 6)->ArgName("men");

// Six men with pawns on both sides, a split table (krppkp).
void BM_ProbeTbScoreSixMenWithPawns(benchmark::State& state) {
  RunCachedProbes(state, "4k3/8/8/3p4/8/8/P6P/R3K3 w");
}
BENCHMARK(BM_ProbeTbScoreSixMenWithPawns);

}  // namespace
