// The compressed file format: checksum, prefix codes, header checks and block decoding.
#include "tablebase/decode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "support/tb_encoder.h"
#include "tablebase/tb_file_helpers.h"

namespace {

// The low byte of each draw leaves nothing to compress, which is how the tests below get blocks
// that are stored rather than coded.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(n);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// Bytes shaped like a table: long runs and a few repeating patterns.
std::vector<uint8_t> TableLikeBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(n);
  // Stretches of 61 bytes take turns: each third one holds random values 0 to 3, the other two
  // hold 127 at the first 8 of every 64 positions and 0 elsewhere. So bytes 0-60 are random, 64-71
  // are 127, and random values start again at 183.
  for (size_t i = 0; i < n; i++)
    bytes[i] =
        (i / 61) % 3 == 0 ? static_cast<uint8_t>(random() % 4) : static_cast<uint8_t>(i % 64 < 8 ? 127 : 0);
  return bytes;
}

// The register starts at 0 and comes back without a final complement, so the value for "abc" is
// not the common CRC-32, 0x352441C2. With no finishing step, one result can be the start of the
// next call.
TEST(TbChecksum, UpdatesTheRegisterOnComplementedBytes) {
  const uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(UpdateTbCrc32(abc, 3, 0), 0xCADBBEC2u);
  // Running in two steps gives the same value.
  EXPECT_EQ(UpdateTbCrc32(abc + 1, 2, UpdateTbCrc32(abc, 1, 0)), 0xCADBBEC2u);
}

// A code is complete when 2^-length summed over its used symbols is exactly 1: 1 2 2 gives 1/2 +
// 1/4 + 1/4, while 1 2 stops at 3/4 and 1 1 1 reaches 3/2. Two incomplete shapes are accepted all
// the same: no used symbol, and a single symbol of length 1.
TEST(TbPrefixCode, CompleteCodesOnlyAreAccepted) {
  struct Case {
    std::vector<uint8_t> lengths;
    bool accepted;
  };
  const Case cases[] = {
      {{1, 1}, true}, {{1, 2, 2}, true}, {{2, 1, 3, 3}, true}, {{1, 2}, false},      {{1, 1, 1}, false},
      {{2}, false},   {{0, 1, 0}, true}, {{32, 1, 1}, false},  {{0, 0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    // Eight entries answer the 3 primary bits. A binary tree with n leaves has n - 1 inner nodes
    // of two entries each, so 2n more hold whatever lies deeper.
    std::vector<int16_t> table(8 + 2 * c.lengths.size());
    int error = BuildHuffmanTable(table.data(), c.lengths.data(), static_cast<int>(c.lengths.size()), 3);
    EXPECT_EQ(error == 0, c.accepted)
        << "lengths of " << c.lengths.size() << " symbols, first " << int(c.lengths[0]);
    if (!c.accepted) {
      EXPECT_EQ(TbErrorKind(error), kTbBroken);
    }
  }
}

// Decodes one symbol from the given bits with a table of 2 primary bits.
int DecodeWithTable(const std::vector<int16_t>& table, uint32_t bits, int* used) {
  uint32_t window = bits;  // 8 bits, most significant first
  // An entry of 0 or more is a finished code, symbol * 32 + length. A negative one is minus the
  // place of a pair of tree entries; each further bit picks one of the pair, and a leaf there is
  // the bare symbol. For 0xC0 the entry at 3 is negative, the third bit is 0, and symbol 2 comes
  // out after 3 bits.
  int e = table[window >> 6];
  if (e >= 0) {
    *used = e & 31;
    return e >> 5;
  }
  *used = 2;
  while (e < 0) e = table[-e + ((window >> (7 - (*used)++)) & 1)];
  return e;
}

TEST(TbPrefixCode, CanonicalCodesDecodeThroughPrimaryEntriesAndTheTree) {
  // Lengths 2 1 3 3: symbol 1 is 0, symbol 0 is 10, symbol 2 is 110, symbol 3 is 111.
  const uint8_t lengths[] = {2, 1, 3, 3};
  std::vector<int16_t> table(4 + 8);
  ASSERT_EQ(BuildHuffmanTable(table.data(), lengths, 4, 2), 0);
  struct Case {
    uint32_t bits;
    int symbol, used;
  };
  for (const Case& c : {Case{0x00, 1, 1}, Case{0x80, 0, 2}, Case{0xC0, 2, 3}, Case{0xE0, 3, 3}}) {
    int used = 0;
    EXPECT_EQ(DecodeWithTable(table, c.bits, &used), c.symbol);
    EXPECT_EQ(used, c.used);
  }
  // No code and a single code of length 1 both decode without using bits.
  const uint8_t none[] = {0, 0, 0};
  const uint8_t single[] = {0, 0, 1};
  ASSERT_EQ(BuildHuffmanTable(table.data(), none, 3, 2), 0);
  // The table still holds the previous code, so the zeros show that all four primary entries are
  // written again. Zero reads as symbol 0 with length 0.
  for (int i = 0; i < 4; i++) EXPECT_EQ(table[i], 0);
  ASSERT_EQ(BuildHuffmanTable(table.data(), single, 3, 2), 0);
  for (int i = 0; i < 4; i++) EXPECT_EQ(table[i], 2 * 32);
}

// A file assembled by hand from the format, one block of 30 bytes.
struct TinyFileShape {
  int32_t distance0 = 1;      // distance of slot 0
  uint32_t block_length = 0;  // compressed length field; 0: the true length
};

// The compressed block is built first because its length goes into the fields, and the fields and
// code lengths come before the header because its size counts them. The block's 12 bits decode as
// 1 + 5 = 6 'a', then 1 + 17 = 18 'b', then 6 more 'b' to reach 30.
std::vector<uint8_t> BuildTinyFile(const TinyFileShape& shape = {}) {
  // Block code: 'a' 00, 'b' 01, slot 0 with length code 4 (length 5) 10, slot 0 with
  // length code 15 (lengths 16-17, one extra bit) 11.
  TbBitWriter block;
  block.Put(0b00, 2);                   // a
  block.Put(0b10, 2);                   // five more a
  block.Put(0b01, 2);                   // b
  block.Put(0b11, 2), block.Put(1, 1);  // 17 more b
  block.Put(0b11, 2), block.Put(1, 1);  // 17 more b, stopped at the block's 30 bytes

  TbBitWriter fields;
  fields.Put(shape.block_length ? shape.block_length : block.bytes().size(), 13);
  fields.Put(30, 13);
  fields.Put(static_cast<uint32_t>(shape.distance0), 13);
  for (int slot = 1; slot < 24; slot++) fields.Put(0, 13);

  // Meta codes: lengths A (2: 10, 32: 0, 34: 11) and repeat counts B (0: 00, 8: 01,
  // 38: 10, 39: 110, 41: 111), written with width 2 and zero runs.
  uint8_t meta[128] = {};
  meta[2] = 2, meta[32] = 1, meta[34] = 2;
  meta[64 + 0] = 2, meta[64 + 8] = 2, meta[64 + 38] = 2, meta[64 + 39] = 3, meta[64 + 41] = 3;
  TbBitWriter lengths;
  lengths.Put(0, 1);
  lengths.Put(0, 1);
  lengths.Put(2, 5);
  // Each zero is followed by 4 bits that count up to 15 more zeros. Index 0 writes 0 and run 1,
  // which brings i to 2; the 29 zeros from 3 to 31 take two such pairs, 1 + 15 and 1 + 12.
  for (int i = 0; i < 128;) {
    lengths.Put(meta[i], 2);
    if (meta[i++] != 0) continue;
    int run = 0;
    while (run < 15 && i + run < 128 && meta[i + run] == 0) run++;
    lengths.Put(run, 4);
    i += run;
  }
  // 97 zeros, 2 2 ('a' 'b'), 161 zeros, 2 (symbol 260), 10 zeros, 2 (271), 752 zeros.
  lengths.Put(0b0, 1), lengths.Put(0b10, 2), lengths.Put(0, 6);     // 0 x (2 + 64 + 0 + 31)
  lengths.Put(0b11, 2), lengths.Put(0b00, 2);                       // 2 x (2 + 0)
  lengths.Put(0b0, 1), lengths.Put(0b110, 3), lengths.Put(0, 7);    // 0 x (2 + 128 + 0 + 31)
  lengths.Put(0b10, 2);                                             // 2
  lengths.Put(0b0, 1), lengths.Put(0b01, 2);                        // 0 x (2 + 8)
  lengths.Put(0b10, 2);                                             // 2
  // The runs must add up to 1024 lengths: 97 + 2 + 161 + 1 + 10 + 1 + 752. That is 256 byte values
  // and 32 length codes for each of 24 slots, so slot 0 with length code 4 is symbol 256 + 4 =
  // 260, and with code 15 it is 271.
  lengths.Put(0b0, 1), lengths.Put(0b111, 3), lengths.Put(207, 9);  // 0 x (2 + 512 + 207 + 31)

  std::vector<uint8_t> file;
  file.reserve(512);
  file.assign(kTbBanner.begin(), kTbBanner.end());
  const uint32_t h = 80 + 8 + static_cast<uint32_t>(fields.bytes().size() + lengths.bytes().size()) + 4;
  // These are bytes 64 to 87 of the file: the header size, highest byte first, then the block bits
  // (13) at 70, the slot count (24) at 71 and the block count (1) at 72 to 75. The fault cases
  // further down change the same places.
  const uint8_t fixed[] = {uint8_t(h >> 24),
                           uint8_t(h >> 16),
                           uint8_t(h >> 8),
                           uint8_t(h),
                           0,
                           0,
                           13,
                           24,
                           0,
                           0,
                           0,
                           1,
                           0x00,
                           0x40,
                           0x01,
                           0xF5,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0};
  file.insert(file.end(), fixed, fixed + sizeof fixed);
  file.insert(file.end(), fields.bytes().begin(), fields.bytes().end());
  file.insert(file.end(), lengths.bytes().begin(), lengths.bytes().end());
  file.resize(file.size() + 4);
  RefreshTbHeaderChecksum(&file);
  file.insert(file.end(), block.bytes().begin(), block.bytes().end());
  return file;
}

TEST(TbBlockDecoder, DecodesAHandAssembledFile) {
  int error = 0;
  std::vector<uint8_t> out = DecodeTbImage(BuildTinyFile(), &error);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(std::string(out.begin(), out.end()), std::string(6, 'a') + std::string(24, 'b'));
}

// The first match comes after one output byte, so distance 2 would read position -1. With a length
// of 1 the block ends after 8 bits, right behind the first code 11, whose extra bit would be the
// ninth.
TEST(TbBlockDecoder, RefusesMatchesOutsideTheBlockAndBitsPastItsBytes) {
  struct Case {
    const char* what;
    TinyFileShape shape;
  };
  const Case cases[] = {
      {"distance 0", {0, 0}},
      {"a source before the block's start", {2, 0}},
      {"a code running past the block's one byte", {1, 1}},
  };
  for (const Case& c : cases) {
    int error = 0;
    DecodeTbImage(BuildTinyFile(c.shape), &error);
    EXPECT_EQ(TbErrorKind(error), kTbBroken) << c.what;
  }
}

TEST(TbBlockDecoder, RoundTripsTheEncodersFiles) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  std::vector<uint8_t> runs = {'x'};
  for (int length : {15, 16, 17, 18, 21}) {  // length codes 14, 15 and 16
    runs.insert(runs.end(), length, static_cast<uint8_t>('a' + length));
    runs.push_back('x');
  }
  std::vector<uint8_t> short_last = TableLikeBytes(3 * 8192 + 100, 2);
  const Case cases[] = {
      {"random bytes, every block stored", RandomBytes(2 * 8192 + 5, 1)},
      {"a short last block", short_last},
      {"runs of 15 to 21", runs},
      {"one symbol, coded in no bits", {'x', 'x'}},
      {"a single byte", {'q'}},
  };
  for (const Case& c : cases) {
    int error = 0;
    EXPECT_EQ(DecodeTbImage(EncodeTbFile(c.data), &error), c.data) << c.what;
    EXPECT_EQ(error, 0) << c.what;
  }
  BlockDecoder* d = nullptr;
  ASSERT_EQ(ReadTbImageHeader(EncodeTbFile(short_last), &d), 0);
  EXPECT_EQ(d->block_count, 4);
  EXPECT_EQ(d->last_block_size, 100);
  EXPECT_EQ(d->block_size, 8192);
  FreeBlockDecoder(d);
}

// The delta from block 8 to block 16 is 8 * 8192 = 65536, one more than two bytes can hold.
// block_offset tells the forms apart: set for full offsets, null when deltas are enough.
TEST(TbBlockDecoder, StoredBlocksEightToFifteenKeepFullOffsets) {
  // Sixteen stored blocks: blocks 8 to 15 take 65536 bytes, beyond a 16-bit delta.
  std::vector<uint8_t> data = RandomBytes(17 * 8192, 3);
  BlockDecoder* d = nullptr;
  ASSERT_EQ(ReadTbImageHeader(EncodeTbFile(data), &d), 0);
  EXPECT_NE(d->block_offset, nullptr);
  // With b = 16 this asks for offset 17, one past the last block, which marks where that block
  // ends.
  for (uint32_t b = 0; b < 17; b++) EXPECT_EQ(GetTbBlockOffset(d, b + 1) - GetTbBlockOffset(d, b), 8192u);
  FreeBlockDecoder(d);
  int error = 0;
  EXPECT_EQ(DecodeTbImage(EncodeTbFile(data), &error), data);

  ASSERT_EQ(ReadTbImageHeader(EncodeTbFile(TableLikeBytes(40 * 8192, 4)), &d), 0);
  EXPECT_EQ(d->block_offset, nullptr);  // compressed groups fit the two-byte deltas
  FreeBlockDecoder(d);
}

TEST(TbFileHeader, ReportsEachKindOfFault) {
  const std::vector<uint8_t> good = EncodeTbFile(TableLikeBytes(2 * 8192, 5));
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>*)> change;
    int kind;  // 0: accepted
  };
  const Case cases[] = {
      {"as written", [](std::vector<uint8_t>*) {}, 0},
      {"one banner byte", [](std::vector<uint8_t>* f) { (*f)[10] ^= 1; }, kTbReadError},
      {"the format mark", [](std::vector<uint8_t>* f) { (*f)[79] ^= 1; }, kTbBroken},
      {"cut after 80 bytes", [](std::vector<uint8_t>* f) { f->resize(80); }, kTbReadError},
      {"cut within 80 bytes", [](std::vector<uint8_t>* f) { f->resize(79); }, kTbReadError},
      {"the header checksum", [](std::vector<uint8_t>* f) { (*f)[ReadTbHeaderSize(*f) - 1] ^= 1; },
       kTbBroken},
      {"block bits above 16", [](std::vector<uint8_t>* f) { (*f)[70] = 17; }, kTbBroken},
      {"23 distance slots", [](std::vector<uint8_t>* f) { (*f)[71] = 23; }, kTbBroken},
      {"a header size below 84", [](std::vector<uint8_t>* f) { PutTbBigEndian32(f, 64, 83); }, kTbBroken},
      {"a header size with the top bit set",
       [](std::vector<uint8_t>* f) { PutTbBigEndian32(f, 64, 0x80000000u); }, kTbBroken},
      {"a header size past the file", [](std::vector<uint8_t>* f) { PutTbBigEndian32(f, 64, 0x7FFFFFFFu); },
       kTbReadError},
      {"a block count whose fields pass the header",
       [](std::vector<uint8_t>* f) {
         // The checksum is refreshed so that the count itself has to be refused; a stale checksum
         // alone would already give kTbBroken.
         PutTbBigEndian32(f, 72, 1000000);
         RefreshTbHeaderChecksum(f);
       },
       kTbBroken},
      {"no blocks",
       [](std::vector<uint8_t>* f) {
         PutTbBigEndian32(f, 72, 0);
         RefreshTbHeaderChecksum(f);
       },
       kTbBroken},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = good;
    c.change(&file);
    BlockDecoder* d = nullptr;
    int error = ReadTbImageHeader(file, &d);
    EXPECT_EQ(TbErrorKind(error), c.kind) << c.what;
    // A refused header must leave d null; the release below runs either way.
    EXPECT_EQ(d != nullptr, c.kind == 0) << c.what;
    FreeBlockDecoder(d);
  }
}

TEST(TbFileHeader, AcceptsOtherBlockSizesForTheCallerToRefuse) {
  TbEncodeOptions options;
  options.block_bits = 12;
  BlockDecoder* d = nullptr;
  ASSERT_EQ(ReadTbImageHeader(EncodeTbFile(TableLikeBytes(3 * 4096, 6), options), &d), 0);
  EXPECT_EQ(d->block_size, 4096);
  FreeBlockDecoder(d);
}

TEST(TbBlockDecoder, FailsForBlocksBeyondTheFileAndTruncatedFiles) {
  std::vector<uint8_t> file = EncodeTbFile(RandomBytes(2 * 8192, 7));
  BlockDecoder* d = nullptr;
  ASSERT_EQ(ReadTbImageHeader(file, &d), 0);
  DecodeContext* context = nullptr;
  ASSERT_EQ(AllocDecodeContext(&context, kTbBlockBytes), 0);
  std::vector<uint8_t> out(8192);
  int size = 0;
  // The header was read from the whole file, so d still describes two full blocks. The blocks are
  // stored, and the missing last byte belongs to block 1, so block 0 must still decode.
  file.resize(file.size() - 1);
  FILE* f = OpenTbImage(file);
  EXPECT_EQ(DecodeTbBlock(context, d, f, 0, out.data(), &size), 0);
  EXPECT_EQ(TbErrorKind(DecodeTbBlock(context, d, f, 1, out.data(), &size)), kTbReadError);
  EXPECT_EQ(TbErrorKind(DecodeTbBlock(context, d, f, 2, out.data(), &size)), kTbReadError);
  EXPECT_EQ(TbErrorKind(DecodeTbBlock(nullptr, d, f, 0, out.data(), &size)), kTbReadError);
  std::fclose(f);
  FreeDecodeContext(&context);
  FreeBlockDecoder(d);
}

}  // namespace
