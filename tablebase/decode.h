// Block-compressed table files: the header reader, the per-file block index and code
// (BlockDecoder), the checksum, and the block decoder run by the block cache.
//
// A file cuts its table into blocks of 8192 bytes, each compressed alone with one
// prefix code and 24 match distances shared by the file. Numbers in the file are
// big-endian; bit streams are read most significant bit first. The reader stays inside
// its buffers: a field that points past the header, a block whose code runs past its
// bytes, or a match that reaches before the block's start is reported as broken.
// Nothing here prints; callers turn error codes into messages.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Error codes: the low byte is the kind, the bits above name the failing step.
inline constexpr int kTbReadError = 2;
inline constexpr int kTbOutOfMemory = 5;
inline constexpr int kTbBroken = 6;
inline constexpr int TbErrorKind(int code) { return code & 0xFF; }

inline constexpr int kTbBlockBytes = 8192;      // the one block size the reader accepts
inline constexpr int kTbDistanceSlots = 24;     // match distances shared by a file
inline constexpr int kTbSymbolCount = 1024;     // 256 literals, then 24 slots x 32 length codes
inline constexpr int kTbPrimaryBits = 13;       // a code of up to 13 bits decodes in one lookup
inline constexpr int kTbHeaderFixedBytes = 80;  // banner and fixed fields before the block checksums
inline constexpr uint32_t kTbFormatMark = 0x004001F5;

namespace tb_detail {
constexpr std::array<uint8_t, 64> MakeTbBanner(const char (&line)[61]) {
  std::array<uint8_t, 64> banner{};
  for (int i = 0; i < 60; i++) banner[i] = static_cast<uint8_t>(line[i]);
  return banner;
}
}  // namespace tb_detail

// The 64 bytes every compressed file begins with: one line of 60 characters ending in
// CR LF, then four zero bytes. Files with another banner are refused.
inline constexpr std::array<uint8_t, 64> kTbBanner =
    tb_detail::MakeTbBanner("Tavrok endgame table file: compressed in 8192-byte blocks.\r\n");

// Decode table of the block code: 2^13 primary entries, then the overflow tree.
// An entry e >= 0 is symbol e / 32 using e % 32 bits; e < 0 leads to the tree pair at -e.
inline constexpr int kTbDecodeTableSize = (1 << kTbPrimaryBits) + 2 * kTbSymbolCount;

struct BlockDecoder {
  int16_t decode_table[kTbDecodeTableSize];
  int32_t match_distances[kTbDistanceSlots];  // bytes back from the output position
  int32_t* block_anchor;    // offset of every sixteenth block, then the end of the last block
  uint16_t* block_delta;    // per block (and the end) its offset relative to an anchor
  uint32_t* block_offset;   // every offset in full when some delta does not fit 16 bits; else null
  int32_t block_size;       // 2^B from the header
  int32_t last_block_size;  // uncompressed bytes of the last block
  int32_t block_count;
  size_t record_bytes;  // bytes of this record and its arrays
};

// The one working record through which every block is decoded.
struct DecodeContext {
  uint8_t* input;      // a block's compressed bytes, followed by zero padding
  int32_t input_size;  // capacity of input without the padding
  size_t record_bytes;
};

extern DecodeContext* tb_decode_context;  // shared decoder state; registration allocates and frees it
extern int64_t
    tb_bytes_allocated;  // bytes held by BlockDecoders and the DecodeContext; registration resets it

// The reader's bit-stream state: the next bits at the top of the window.
struct TbBitReader {
  uint64_t window;
  int bits;             // valid bits in the window
  const uint8_t* next;  // next input byte
  const uint8_t* end;   // first byte past the stream
  bool overrun;         // a read used bits past the end
};

void StartTbBitReader(TbBitReader* reader, const uint8_t* start, const uint8_t* end);
uint32_t ReadTbBits(TbBitReader* reader, int count);  // count 0 to 24

// Checksum: the CRC-32 register update without its complements, applied to the
// complement of every byte ("abc" from 0 gives 0xCADBBEC2).
uint32_t UpdateTbCrc32(const uint8_t* bytes, size_t length, uint32_t value);

// Reads `count` code lengths (at most 1024) into `lengths`; lengths above 31 are stored
// as 255 so that BuildHuffmanTable refuses them. 0 or an error code.
int ReadCodeLengths(TbBitReader* reader, uint8_t* lengths, int count);

// Builds the decode table of the canonical prefix code with `lengths` for `count`
// symbols: 2^primary_bits entries, then up to 2 * count tree entries. 0 or an error code.
int BuildHuffmanTable(int16_t* table, const uint8_t* lengths, int count, int primary_bits);

// Reads the header of a compressed file positioned at its start and builds its
// BlockDecoder (any block size; the caller refuses all but 8192). Adds the record's
// bytes to tb_bytes_allocated. 0 or an error code.
int ReadTbFileHeader(FILE* file, BlockDecoder** decoder);
void FreeBlockDecoder(BlockDecoder* decoder);

// File offset of block i (i = block_count gives the end of the last block).
uint32_t GetTbBlockOffset(const BlockDecoder* decoder, uint32_t block);

int AllocDecodeContext(DecodeContext** place, int input_size);
void FreeDecodeContext(DecodeContext** place);

// Decodes block `block` of `file` into `out` (room for block_size bytes) and sets
// *out_bytes to its uncompressed length. 0 or an error code.
int DecodeTbBlock(DecodeContext* context, const BlockDecoder* decoder, FILE* file, uint32_t block,
                  uint8_t* out, int* out_bytes);
