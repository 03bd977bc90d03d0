// Seeded mutations of valid compressed files: every header read and every block decode
// must end in an error kind or in exactly the block's bytes, never outside its buffers
// (the sanitizer build watches the buffers, which are sized exactly).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "support/tb_encoder.h"
#include "tablebase/decode.h"
#include "tablebase/tb_file_helpers.h"

namespace {

int FuzzCaseCount() {
  const char* text = std::getenv("TAVROK_FUZZ_CASES");
  return text ? std::atoi(text) : 30000;
}

std::vector<std::vector<uint8_t>> BuildSeedFiles() {
  std::mt19937 random(11);
  std::vector<uint8_t> table(2 * 8192 + 700);
  for (size_t i = 0; i < table.size(); i++) table[i] = (i % 97) < 40 ? static_cast<uint8_t>(random() % 3) : 0;
  std::vector<uint8_t> mixed(8192 + 300);
  for (size_t i = 0; i < mixed.size(); i++)
    mixed[i] = i < 4096 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(i / 50);
  TbEncodeOptions small_blocks;
  small_blocks.block_bits = 9;
  return {EncodeTbFile(table), EncodeTbFile(mixed), EncodeTbFile({'x', 'x', 'y'}),
          EncodeTbFile(table, small_blocks)};
}

// One to eight changes: flipped bits, replaced bytes, or a cut; the header checksum is
// made to match again in most cases so that the changes reach the later checks.
std::vector<uint8_t> MutateTbFile(std::vector<uint8_t> file, std::mt19937* random) {
  const size_t h = ReadTbHeaderSize(file);
  const int changes = 1 + static_cast<int>((*random)() % 8);
  for (int i = 0; i < changes; i++) {
    const uint32_t kind = (*random)() % 10;
    const bool in_header = (*random)() % 3 != 0;
    const size_t first = in_header ? 64 : 0;
    const size_t end = in_header ? std::min(h - 4, file.size()) : file.size();
    const size_t at = first + (*random)() % (end - first);
    if (kind < 5)
      file[at] ^= static_cast<uint8_t>(1u << ((*random)() % 8));
    else if (kind < 9)
      file[at] = static_cast<uint8_t>((*random)());
    else if (at > 80)
      file.resize(at);
  }
  const size_t new_h = ReadTbHeaderSize(file);
  if (new_h >= 84 && file.size() >= new_h && (*random)() % 8 != 0) RefreshTbHeaderChecksum(&file);
  return file;
}

// Runs the reader on one image; answers false when a result is neither an error kind
// nor exactly the block's length.
bool DecodeFuzzedFile(const std::vector<uint8_t>& file, DecodeContext* context) {
  BlockDecoder* d = nullptr;
  int error = ReadTbImageHeader(file, &d);
  if (error)
    return d == nullptr && (TbErrorKind(error) == kTbReadError || TbErrorKind(error) == kTbBroken ||
                            TbErrorKind(error) == kTbOutOfMemory);
  bool sound = true;
  FILE* f = OpenTbImage(file);
  const int blocks = d->block_count < 40 ? d->block_count : 40;
  for (int b = 0; b < blocks && sound; b++) {
    std::vector<uint8_t> out(d->block_size);
    int size = -1;
    error = DecodeTbBlock(context, d, f, b, out.data(), &size);
    const int expected = b + 1 == d->block_count ? d->last_block_size : d->block_size;
    sound = error ? TbErrorKind(error) == kTbReadError || TbErrorKind(error) == kTbBroken : size == expected;
  }
  std::fclose(f);
  FreeBlockDecoder(d);
  return sound;
}

TEST(TbDecoderFuzz, MutatedFilesEndInAnErrorOrWholeBlocks) {
  const std::vector<std::vector<uint8_t>> seeds = BuildSeedFiles();
  DecodeContext* context = nullptr;
  ASSERT_EQ(AllocDecodeContext(&context, kTbBlockBytes), 0);
  std::mt19937 random(2024);
  const int cases = FuzzCaseCount();
  int accepted = 0;
  for (int i = 0; i < cases; i++) {
    const std::vector<uint8_t> file = MutateTbFile(seeds[i % seeds.size()], &random);
    BlockDecoder* d = nullptr;
    if (ReadTbImageHeader(file, &d) == 0) accepted++;
    FreeBlockDecoder(d);
    ASSERT_TRUE(DecodeFuzzedFile(file, context)) << "case " << i;
  }
  FreeDecodeContext(&context);
  // The mutations must reach the block decoder, not only the header checks.
  EXPECT_GT(accepted, cases / 10);
}

}  // namespace
