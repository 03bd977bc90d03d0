/*
 * Reads the header of a compressed table part and unpacks its blocks one at a time.
 * ReadTbFileHeader checks the header and builds a BlockDecoder with block offsets, match distances
 * and a prefix-code table. DecodeTbBlock uses it to find a block in the file, load it into the
 * DecodeContext's input buffer and expand it. The context is overwritten by each block, so it has
 * to be allocated first and cannot serve two decodes at once. Steps that can fail return 0 on
 * success, otherwise a code naming the step.
 */
#include "tablebase/decode.h"

#include <sys/types.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kInputPadding = 16;      // zero bytes after a block's input, so refills need no bound
constexpr int16_t kUnfilled = 0x7FFF;  // decode-table entry not yet given a code

// Failing steps, for the upper bits of an error code.
enum Step : int {
  kStepFixedFields = 1,
  kStepBanner,
  kStepSizes,
  kStepSlotCount,
  kStepFormatMark,
  kStepHeaderPastFile,
  kStepHeaderMemory,
  kStepHeaderRead,
  kStepChecksum,
  kStepFieldExtent,
  kStepNoBlocks,
  kStepLengthMemory,
  kStepFileTooLarge,
  kStepDecoderMemory,
  kStepLengthsRun,
  kStepLengthsOverrun,
  kStepMetaCode,
  kStepLengthTooLong,
  kStepIncompleteCode,
  kStepSingleCode,
  kStepTreeFull,
  kStepNoContext,
  kStepBlockNumber,
  kStepBlockExtent,
  kStepBlockSeek,
  kStepBlockRead,
  kStepBlockBitsOverrun,
  kStepMatchSource,
  kStepContextMemory,
};

// The low 8 bits carry the kind and the rest the step: a banner failure is 2 << 8 | kTbReadError.
constexpr int ErrorCode(Step step, int kind) { return step << 8 | kind; }

uint32_t ReadBigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The polynomial is mixed in when the dropped bit is 0, where common CRC-32 does so on a 1, so a
// stock CRC routine would give other sums.
uint32_t* BuildCrcTable() {
  static uint32_t table[256];
  for (uint32_t m = 0; m < 256; m++) {
    uint32_t v = m;
    for (int i = 0; i < 8; i++) {
      uint32_t dropped = v & 1;
      v >>= 1;
      if (dropped == 0) v ^= 0xEDB88320u;
    }
    table[m] = v;
  }
  return table;
}

// Unread bits sit at the top of the window, with zeros below them. At the end of the input it just
// stops; ConsumeTbBits notices when more bits are taken than there are.
void RefillTbBits(TbBitReader* r) {
  while (r->bits <= 56 && r->next < r->end) {
    r->window |= uint64_t{*r->next++} << (56 - r->bits);
    r->bits += 8;
  }
}

// The overrun flag stays set and later reads give zeros, so callers can check it once per step
// instead of after each read. A shift by 64 is undefined, hence the separate case.
void ConsumeTbBits(TbBitReader* r, int count) {
  if (count > r->bits) {
    r->overrun = true;
    r->window = 0;
    r->bits = 0;
    return;
  }
  r->window = count == 64 ? 0 : r->window << count;
  r->bits -= count;
}

// A non-negative first entry is symbol * 32 + code length. A negative one is minus the index of a
// pair; each further bit picks one of the two until a non-negative entry gives the bare symbol.
int DecodeTbSymbol(TbBitReader* r, const int16_t* table, int primary_bits) {
  RefillTbBits(r);
  int e = table[r->window >> (64 - primary_bits)];
  if (e >= 0) {
    ConsumeTbBits(r, e & 31);
    return e >> 5;
  }
  ConsumeTbBits(r, primary_bits);
  while (e < 0) e = table[-e + static_cast<int>(ReadTbBits(r, 1))];
  return e;
}

// Lengths as a leading all-zero bit, a 5-bit width, then lengths of that width with a
// 4-bit run of further zeros after each 0.
int ReadPlainCodeLengths(TbBitReader* r, uint8_t* lengths, int count) {
  if (ReadTbBits(r, 1)) {
    std::memset(lengths, 0, count);
    return 0;
  }
  int width = static_cast<int>(ReadTbBits(r, 5));
  int i = 0;
  while (i < count) {
    uint32_t length = ReadTbBits(r, width);
    lengths[i++] = length > 31 ? 255 : static_cast<uint8_t>(length);
    if (length == 0) {
      int run = static_cast<int>(ReadTbBits(r, 4));
      if (run > count - i) return ErrorCode(kStepLengthsRun, kTbBroken);
      std::memset(lengths + i, 0, run);
      i += run;
    }
    if (r->overrun) return ErrorCode(kStepLengthsOverrun, kTbBroken);
  }
  return 0;
}

// Blocks 0-7 of a group are stored relative to the group's first block, blocks 8-15
// relative to the next group's first block (the end of the file's blocks for the last).
uint32_t GetTbAnchorOffset(const uint32_t* offsets, uint32_t n, uint32_t i) {
  // Block 20 is measured from block 16, and block 28 from block 32, or from the end when there are
  // fewer than 32 blocks.
  uint32_t group = (i >> 4) + ((i & 8) ? 1 : 0);
  return group <= n / 16 ? offsets[group * 16] : offsets[n];
}

uint32_t GetTbOffsetDelta(const uint32_t* offsets, uint32_t n, uint32_t i) {
  uint32_t anchor = GetTbAnchorOffset(offsets, n, i);
  return (i & 8) ? anchor - offsets[i] : offsets[i] - anchor;
}

// Whether every delta fits 16 bits (blocks 8 to 15 of a group all stored take 65536
// bytes, which does not); otherwise the index keeps every offset in full.
bool IsTbDeltaIndexEnough(const uint32_t* offsets, uint32_t n) {
  for (uint32_t i = 0; i <= n; i++)
    if (GetTbOffsetDelta(offsets, n, i) > 0xFFFF) return false;
  return true;
}

// Fills the block index of `d` from the N + 1 offsets.
void StoreTbBlockIndex(BlockDecoder* d, const uint32_t* offsets, uint32_t n) {
  for (uint32_t j = 0; j <= n / 16; j++) d->block_anchor[j] = static_cast<int32_t>(offsets[16 * j]);
  d->block_anchor[n / 16 + 1] = static_cast<int32_t>(offsets[n]);
  for (uint32_t i = 0; i <= n; i++) {
    if (d->block_offset)
      d->block_offset[i] = offsets[i];
    else
      d->block_delta[i] = static_cast<uint16_t>(GetTbOffsetDelta(offsets, n, i));
  }
}

// Header steps after the checksum: block lengths and distances, the block index, the code.
int BuildTbDecoder(const uint8_t* header, uint32_t h, BlockDecoder** out) {
  const int b = header[70];
  const uint32_t n = ReadBigEndian32(header + 72);
  // Each block has 8 bytes here that this decoder skips. Behind them lie n + 1 lengths and the
  // match distances, each b bits wide and together padded to a whole byte, and then the code up to
  // the checksum.
  const uint64_t fields_start = kTbHeaderFixedBytes + 8 * uint64_t{n};
  const uint64_t fields_bytes = (uint64_t{static_cast<uint32_t>(b)} * (uint64_t{n} + 25) + 7) / 8;
  if (fields_start + fields_bytes > h - 4) return ErrorCode(kStepFieldExtent, kTbBroken);
  if (n == 0) return ErrorCode(kStepNoBlocks, kTbBroken);

  uint32_t* offsets = static_cast<uint32_t*>(std::malloc((size_t{n} + 1) * sizeof(uint32_t)));
  if (!offsets) return ErrorCode(kStepLengthMemory, kTbOutOfMemory);
  TbBitReader fields;
  StartTbBitReader(&fields, header + fields_start, header + fields_start + fields_bytes);
  uint64_t offset = h;
  uint32_t last_block_size = 0;
  for (uint32_t i = 0; i <= n; i++) {
    uint32_t length = ReadTbBits(&fields, b);
    // A full block of 2^b bytes does not fit b bits and is written as 0: with b = 13, 0 means
    // 8192.
    if (length == 0) length = 1u << b;
    // The entry after the last block is no packed length but the unpacked size of the last block,
    // which may be short.
    if (i == n) {
      last_block_size = length;
      offsets[n] = static_cast<uint32_t>(offset);
    } else {
      offsets[i] = static_cast<uint32_t>(offset);
      offset += length;
      // Anchors are stored as int32_t, so an offset must not exceed INT32_MAX.
      if (offset > INT32_MAX) {
        std::free(offsets);
        return ErrorCode(kStepFileTooLarge, kTbBroken);
      }
    }
  }
  int32_t distances[kTbDistanceSlots];
  for (int32_t& distance : distances) distance = static_cast<int32_t>(ReadTbBits(&fields, b));

  const bool deltas = IsTbDeltaIndexEnough(offsets, n);
  const size_t anchor_bytes = (size_t{n} / 16 + 2) * sizeof(int32_t);
  const size_t index_bytes = (size_t{n} + 1) * (deltas ? sizeof(uint16_t) : sizeof(uint32_t));
  // Record, anchors and index share one allocation, so FreeBlockDecoder needs a single free. The
  // 4-byte anchors come before the index, whose entries may be only 2 bytes wide.
  const size_t bytes = sizeof(BlockDecoder) + anchor_bytes + index_bytes;
  uint8_t* memory = static_cast<uint8_t*>(std::malloc(bytes));
  if (!memory) {
    std::free(offsets);
    return ErrorCode(kStepDecoderMemory, kTbOutOfMemory);
  }
  tb_bytes_allocated += static_cast<int64_t>(bytes);
  BlockDecoder* d = reinterpret_cast<BlockDecoder*>(memory);
  d->record_bytes = bytes;
  d->block_anchor = reinterpret_cast<int32_t*>(memory + sizeof(BlockDecoder));
  d->block_delta =
      deltas ? reinterpret_cast<uint16_t*>(memory + sizeof(BlockDecoder) + anchor_bytes) : nullptr;
  d->block_offset =
      deltas ? nullptr : reinterpret_cast<uint32_t*>(memory + sizeof(BlockDecoder) + anchor_bytes);
  d->block_size = 1 << b;
  d->block_count = static_cast<int32_t>(n);
  d->last_block_size = static_cast<int32_t>(last_block_size);
  std::memcpy(d->match_distances, distances, sizeof distances);
  StoreTbBlockIndex(d, offsets, n);
  std::free(offsets);

  TbBitReader code;
  StartTbBitReader(&code, header + fields_start + fields_bytes, header + h - 4);
  uint8_t lengths[kTbSymbolCount];
  int error = ReadCodeLengths(&code, lengths, kTbSymbolCount);
  if (error == 0) error = BuildHuffmanTable(d->decode_table, lengths, kTbSymbolCount, kTbPrimaryBits);
  if (error) {
    FreeBlockDecoder(d);
    return error;
  }
  *out = d;
  return 0;
}

// A block's prefix-coded bit stream, Lc bytes in `in` (zero-padded), into U bytes.
int DecodeTbBitStream(const BlockDecoder* d, const uint8_t* in, uint32_t lc, uint8_t* out, uint32_t u) {
  // Keeps its own bit window instead of a TbBitReader. The input is padded with zeros, so refills
  // do not check for its end, and comparing used with total_bits reports a stream that ran out.
  const int16_t* table = d->decode_table;
  const uint64_t total_bits = uint64_t{lc} * 8;
  uint64_t used = 0;
  uint64_t window = 0;
  int bits = 0;
  uint32_t pos = 0;
  while (pos < u) {
    // At least 57 bits are ready after this, enough for the longest code of 31 bits plus the 17
    // extra bits of the longest match.
    while (bits <= 56) {
      window |= uint64_t{*in++} << (56 - bits);
      bits += 8;
    }
    int e = table[window >> (64 - kTbPrimaryBits)];
    int symbol;
    if (e >= 0) {
      int length = e & 31;
      window <<= length;
      bits -= length;
      used += length;
      symbol = e >> 5;
    } else {
      window <<= kTbPrimaryBits;
      bits -= kTbPrimaryBits;
      used += kTbPrimaryBits;
      do {
        e = table[-e + static_cast<int>(window >> 63)];
        window <<= 1;
        bits--;
        used++;
      } while (e < 0);
      symbol = e;
    }
    if (symbol < 256) {
      if (used > total_bits) return ErrorCode(kStepBlockBitsOverrun, kTbBroken);
      out[pos++] = static_cast<uint8_t>(symbol);
      continue;
    }
    // Symbol 335 gives t = 79: distance slot 2 and length code 15, which takes one more bit for a
    // length of 16 or 17. Codes 0 to 14 mean lengths 1 to 15 directly.
    const int t = symbol - 256;
    const int k = t & 31;
    uint32_t length;
    if (k <= 14) {
      length = k + 1;
    } else {
      const int extra = k - 14;
      length = (1u << extra) + static_cast<uint32_t>(window >> (64 - extra)) + 14;
      window <<= extra;
      bits -= extra;
      used += extra;
    }
    if (used > total_bits) return ErrorCode(kStepBlockBitsOverrun, kTbBroken);
    const int32_t distance = d->match_distances[t >> 5];
    if (distance <= 0 || static_cast<uint32_t>(distance) > pos) return ErrorCode(kStepMatchSource, kTbBroken);
    if (length > u - pos) length = u - pos;
    const uint8_t* from = out + pos - distance;
    uint8_t* to = out + pos;
    // Copied byte by byte because source and target may overlap: distance 1 repeats the last byte
    // length times, which memcpy or memmove would not do.
    for (uint32_t i = 0; i < length; i++) to[i] = from[i];
    pos += length;
  }
  return 0;
}

}  // namespace

DecodeContext* tb_decode_context = nullptr;
int64_t tb_bytes_allocated = 0;

void StartTbBitReader(TbBitReader* reader, const uint8_t* start, const uint8_t* end) {
  reader->window = 0;
  reader->bits = 0;
  reader->next = start;
  reader->end = end;
  reader->overrun = false;
}

// Takes 0 to 32 bits. Zero is handled apart because a shift by 64 is undefined.
uint32_t ReadTbBits(TbBitReader* reader, int count) {
  if (count == 0) return 0;
  RefillTbBits(reader);
  uint32_t value = static_cast<uint32_t>(reader->window >> (64 - count));
  ConsumeTbBits(reader, count);
  return value;
}

uint32_t UpdateTbCrc32(const uint8_t* bytes, size_t length, uint32_t value) {
  static const uint32_t* table = BuildCrcTable();
  for (size_t i = 0; i < length; i++) value = (value >> 8) ^ table[(value ^ bytes[i]) & 255];
  return value;
}

// Long lists are packed in two layers: 128 lengths define two codes of 64 symbols, table_a for
// lengths and repeats and table_b for repeat counts. Lists of up to 128 are read plainly, as those
// 128 lengths are.
int ReadCodeLengths(TbBitReader* reader, uint8_t* lengths, int count) {
  if (count <= 128) return ReadPlainCodeLengths(reader, lengths, count);
  if (ReadTbBits(reader, 1)) {
    std::memset(lengths, 0, count);
    return 0;
  }
  uint8_t meta[128];
  int error = ReadPlainCodeLengths(reader, meta, 128);
  if (error) return error;
  int16_t table_a[256 + 2 * 64], table_b[256 + 2 * 64];
  if (BuildHuffmanTable(table_a, meta, 64, 8) || BuildHuffmanTable(table_b, meta + 64, 64, 8))
    return ErrorCode(kStepMetaCode, kTbBroken);
  int i = 0;
  while (i < count) {
    int a = DecodeTbSymbol(reader, table_a, 8);
    if (a < 32) {
      lengths[i++] = static_cast<uint8_t>(a);
    } else {
      // a = 37 with c = 3 writes length 5 five times. From c = 32 on, extra bits may follow: c =
      // 34 reads two, and with bits 01 n is 4 + 1 + 31 = 36, so 38 copies.
      int c = DecodeTbSymbol(reader, table_b, 8);
      uint64_t n = c;
      if (c >= 32) {
        int e = c - 32;
        n = (uint64_t{1} << e) + ReadTbBits(reader, e) + 31;
      }
      if (n + 2 > static_cast<uint64_t>(count - i)) return ErrorCode(kStepLengthsRun, kTbBroken);
      std::memset(lengths + i, a - 32, n + 2);
      i += static_cast<int>(n + 2);
    }
    if (reader->overrun) return ErrorCode(kStepLengthsOverrun, kTbBroken);
  }
  return 0;
}

// Builds a canonical code: shorter codes first, and symbols in order within a length. The table
// needs 2^primary_bits entries plus two for each symbol, the second part holding the pairs for
// codes longer than primary_bits.
int BuildHuffmanTable(int16_t* table, const uint8_t* lengths, int count, int primary_bits) {
  int per_length[32] = {};
  int used = 0, last_symbol = 0;
  for (int s = 0; s < count; s++) {
    if (lengths[s] > 31) return ErrorCode(kStepLengthTooLong, kTbBroken);
    per_length[lengths[s]]++;
    if (lengths[s]) used++, last_symbol = s;
  }
  const int primary = 1 << primary_bits;
  if (used == 0) {
    for (int i = 0; i < primary; i++) table[i] = 0;
    return 0;
  }
  // With one symbol nothing needs telling apart, so its entries carry length 0 and decoding uses
  // up no bits.
  if (used == 1) {
    if (lengths[last_symbol] != 1) return ErrorCode(kStepSingleCode, kTbBroken);
    for (int i = 0; i < primary; i++) table[i] = static_cast<int16_t>(last_symbol * 32);
    return 0;
  }
  // Folds the code tree from its deepest level up. Lengths 1, 2, 2 give 2 / 2 = 1, then (1 + 1) /
  // 2 = 1, a complete code; an odd count or another final value means too few or too many codes.
  uint64_t open = 0;
  for (int length = 31; length >= 1; length--) {
    open += per_length[length];
    if (open & 1) return ErrorCode(kStepIncompleteCode, kTbBroken);
    open >>= 1;
  }
  if (open != 1) return ErrorCode(kStepIncompleteCode, kTbBroken);

  uint32_t next_code[32] = {};
  uint32_t code = 0;
  // Zero lengths are unused symbols and must not take up codes. Lengths 1, 2, 2 then get codes 0,
  // 10 and 11.
  per_length[0] = 0;
  for (int length = 1; length <= 31; length++) {
    code = (code + per_length[length - 1]) << 1;
    next_code[length] = code;
  }
  for (int i = 0; i < primary; i++) table[i] = kUnfilled;
  int next_pair = primary;
  const int limit = primary + 2 * count;
  for (int s = 0; s < count; s++) {
    const int length = lengths[s];
    if (length == 0) continue;
    const uint32_t c = next_code[length]++;
    if (length <= primary_bits) {
      const int shift = primary_bits - length;
      // With primary_bits 8 the two-bit code 10 fills entries 128 to 191, so the bits after the
      // code do not matter.
      for (uint32_t j = 0; j < (1u << shift); j++)
        table[(c << shift) + j] = static_cast<int16_t>(s * 32 + length);
      continue;
    }
    int16_t* slot = &table[c >> (length - primary_bits)];
    for (int bit = length - primary_bits - 1; bit >= 0; bit--) {
      // Pairs are added on demand, and their index is stored negated to mark a branch. As the code
      // is complete, no entry remains kUnfilled at the end.
      if (*slot == kUnfilled) {
        if (next_pair + 2 > limit) return ErrorCode(kStepTreeFull, kTbBroken);
        table[next_pair] = table[next_pair + 1] = kUnfilled;
        *slot = static_cast<int16_t>(-next_pair);
        next_pair += 2;
      }
      slot = &table[-*slot + static_cast<int>((c >> bit) & 1)];
    }
    *slot = static_cast<int16_t>(s);
  }
  return 0;
}

// The file must stand at its start, because block offsets count from there. The decoder pointer
// stays null on failure.
int ReadTbFileHeader(FILE* file, BlockDecoder** decoder) {
  *decoder = nullptr;
  uint8_t fixed[kTbHeaderFixedBytes];
  if (std::fread(fixed, 1, sizeof fixed, file) != sizeof fixed)
    return ErrorCode(kStepFixedFields, kTbReadError);
  if (std::memcmp(fixed, kTbBanner.data(), kTbBanner.size()) != 0)
    return ErrorCode(kStepBanner, kTbReadError);
  const uint32_t h = ReadBigEndian32(fixed + 64);
  if (fixed[70] > 16 || static_cast<int32_t>(h) < 84) return ErrorCode(kStepSizes, kTbBroken);
  if (fixed[71] != kTbDistanceSlots) return ErrorCode(kStepSlotCount, kTbBroken);
  if (ReadBigEndian32(fixed + 76) != kTbFormatMark) return ErrorCode(kStepFormatMark, kTbBroken);

  // A header longer than the file cannot be read whole; say so before allocating it.
  const off_t here = ftello(file);
  if (here < 0 || fseeko(file, 0, SEEK_END) != 0) return ErrorCode(kStepHeaderRead, kTbReadError);
  const off_t file_size = ftello(file);
  if (fseeko(file, here, SEEK_SET) != 0) return ErrorCode(kStepHeaderRead, kTbReadError);
  if (file_size < 0 || static_cast<uint64_t>(file_size) < h)
    return ErrorCode(kStepHeaderPastFile, kTbReadError);

  uint8_t* header = static_cast<uint8_t*>(std::malloc(h));
  if (!header) return ErrorCode(kStepHeaderMemory, kTbOutOfMemory);
  std::memcpy(header, fixed, sizeof fixed);
  int error = 0;
  if (std::fread(header + sizeof fixed, 1, h - sizeof fixed, file) != h - sizeof fixed)
    error = ErrorCode(kStepHeaderRead, kTbReadError);
  else if (UpdateTbCrc32(header, h - 4, 0) != ReadBigEndian32(header + h - 4))
    error = ErrorCode(kStepChecksum, kTbBroken);
  else
    error = BuildTbDecoder(header, h, decoder);
  std::free(header);
  return error;
}

void FreeBlockDecoder(BlockDecoder* decoder) { std::free(decoder); }

// The block number may equal the block count and then gives the end of the last block, which
// DecodeTbBlock needs for its length.
uint32_t GetTbBlockOffset(const BlockDecoder* d, uint32_t block) {
  if (d->block_offset) return d->block_offset[block];
  if (block & 8) return static_cast<uint32_t>(d->block_anchor[(block >> 4) + 1]) - d->block_delta[block];
  return static_cast<uint32_t>(d->block_anchor[block >> 4]) + d->block_delta[block];
}

// The padding lets the bit stream refills run past the input. On failure the caller's pointer is
// left unchanged.
int AllocDecodeContext(DecodeContext** place, int input_size) {
  const size_t bytes = sizeof(DecodeContext) + static_cast<size_t>(input_size) + kInputPadding;
  uint8_t* memory = static_cast<uint8_t*>(std::malloc(bytes));
  if (!memory) return ErrorCode(kStepContextMemory, kTbOutOfMemory);
  DecodeContext* context = reinterpret_cast<DecodeContext*>(memory);
  context->input = memory + sizeof(DecodeContext);
  context->input_size = input_size;
  context->record_bytes = bytes;
  tb_bytes_allocated += static_cast<int64_t>(bytes);
  *place = context;
  return 0;
}

void FreeDecodeContext(DecodeContext** place) {
  std::free(*place);
  *place = nullptr;
}

int DecodeTbBlock(DecodeContext* context, const BlockDecoder* d, FILE* file, uint32_t block, uint8_t* out,
                  int* out_bytes) {
  if (!context) return ErrorCode(kStepNoContext, kTbReadError);
  if (block >= static_cast<uint32_t>(d->block_count)) return ErrorCode(kStepBlockNumber, kTbReadError);
  const uint32_t u = block + 1 == static_cast<uint32_t>(d->block_count) ? d->last_block_size : d->block_size;
  const uint32_t start = GetTbBlockOffset(d, block);
  const uint32_t lc = GetTbBlockOffset(d, block + 1) - start;
  if (lc == 0 || lc > static_cast<uint32_t>(context->input_size))
    return ErrorCode(kStepBlockExtent, kTbBroken);
  if (fseeko(file, static_cast<off_t>(start), SEEK_SET) != 0) return ErrorCode(kStepBlockSeek, kTbReadError);
  if (std::fread(context->input, 1, lc, file) != lc) return ErrorCode(kStepBlockRead, kTbReadError);
  std::memset(context->input + lc, 0, kInputPadding);
  *out_bytes = static_cast<int>(u);
  // Equal sizes mark a block that was stored unpacked.
  if (lc == u) {
    std::memcpy(out, context->input, u);
    return 0;
  }
  return DecodeTbBitStream(d, context->input, lc, out, u);
}
