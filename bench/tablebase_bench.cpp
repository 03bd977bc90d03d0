// Endgame table access: block decoding of compressed files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "support/tb_encoder.h"
#include "tablebase/decode.h"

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

}  // namespace
