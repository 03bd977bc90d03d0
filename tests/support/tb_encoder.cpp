/*
 * Builds compressed tablebase files in memory, and patches or writes them to disk, so that tests
 * can feed a reader known data. The input is cut into blocks of 2^block_bits bytes, each parsed
 * into literal bytes and matches; the symbol counts of all blocks give one shared prefix code, and
 * each block is then written with it or stored raw. The header is assembled last, since it holds
 * the sizes and checksums of the finished blocks.
 */
#include "support/tb_encoder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <queue>

#include "tablebase/decode.h"

namespace {

constexpr int kMinMatch = 3;
// Has to stay below 32: WriteCodeLengths uses 32 + length as a symbol in a table of 64.
constexpr int kMaxCodeLength = 24;

// A symbol below 256 is a literal byte; from 256 up it is 256 + 32 * distance slot + length code.
// The extra value follows the symbol as plain bits.
struct Token {
  uint16_t symbol;
  uint8_t extra_bits;
  uint32_t extra_value;
};

// Length code and extra bits of a match of `length` (at least 1).
void EncodeMatchLength(uint32_t length, int* code, int* extra_bits, uint32_t* extra_value) {
  if (length <= 15) {
    *code = static_cast<int>(length) - 1;
    *extra_bits = 0;
    *extra_value = 0;
    return;
  }
  // From 16 up, each code covers 2^e lengths starting at 14 + 2^e. Length 100 gives e = 6, code 20
  // and extra value 100 - 14 - 64 = 22.
  int e = 1;
  while ((1u << (e + 1)) + 14 <= length) e++;
  *code = e + 14;
  *extra_bits = e;
  *extra_value = length - 14 - (1u << e);
}

// Greedy parse: at each position the longest match over the distance slots.
std::vector<Token> TokeniseBlock(const uint8_t* block, uint32_t size,
                                 const std::array<int32_t, 24>& distances) {
  std::vector<Token> tokens;
  uint32_t pos = 0;
  while (pos < size) {
    uint32_t best = 0;
    int best_slot = 0;
    for (int slot = 0; slot < 24; slot++) {
      const uint32_t d = static_cast<uint32_t>(distances[slot]);
      // A distance of 0 is an unused slot, and one beyond pos would reach before the block, which
      // has to decode on its own.
      if (d == 0 || d > pos) continue;
      // The match may run on into the bytes it is itself producing: with d = 1 a run of equal
      // bytes becomes one long match.
      uint32_t n = 0;
      while (pos + n < size && block[pos + n] == block[pos + n - d]) n++;
      if (n > best) best = n, best_slot = slot;
      if (pos + best == size) break;
    }
    if (best >= kMinMatch) {
      int code, extra_bits;
      uint32_t extra_value;
      EncodeMatchLength(best, &code, &extra_bits, &extra_value);
      tokens.push_back({static_cast<uint16_t>(256 + 32 * best_slot + code), static_cast<uint8_t>(extra_bits),
                        extra_value});
      pos += best;
    } else {
      tokens.push_back({block[pos], 0, 0});
      pos++;
    }
  }
  return tokens;
}

// Prefix-code lengths for the frequencies, none longer than kMaxCodeLength; one used
// symbol gets length 1 (the reader then spends no bits on it).
std::vector<uint8_t> BuildCodeLengths(std::vector<uint64_t> frequency) {
  const size_t n = frequency.size();
  std::vector<uint8_t> lengths(n, 0);
  size_t used = std::count_if(frequency.begin(), frequency.end(), [](uint64_t f) { return f != 0; });
  if (used == 0) return lengths;
  if (used == 1) {
    for (size_t s = 0; s < n; s++)
      if (frequency[s]) lengths[s] = 1;
    return lengths;
  }
  for (;;) {
    struct Node {
      uint64_t weight;
      int left, right;
    };
    std::vector<Node> nodes;
    using Entry = std::pair<uint64_t, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
    std::vector<int> leaf_of(n, -1);
    for (size_t s = 0; s < n; s++) {
      if (!frequency[s]) continue;
      leaf_of[s] = static_cast<int>(nodes.size());
      nodes.push_back({frequency[s], -1, -1});
      heap.push({frequency[s], leaf_of[s]});
    }
    while (heap.size() > 1) {
      Entry a = heap.top();
      heap.pop();
      Entry b = heap.top();
      heap.pop();
      nodes.push_back({a.first + b.first, a.second, b.second});
      heap.push({a.first + b.first, static_cast<int>(nodes.size()) - 1});
    }
    std::vector<int> depth(nodes.size(), 0);
    // Children are added before their parent, so going down from the last node, the root at depth
    // 0, settles a parent's depth before its children need it.
    for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; i--) {
      if (nodes[i].left >= 0) depth[nodes[i].left] = depth[nodes[i].right] = depth[i] + 1;
    }
    int longest = 0;
    for (size_t s = 0; s < n; s++)
      if (leaf_of[s] >= 0) longest = std::max(longest, depth[leaf_of[s]]);
    if (longest <= kMaxCodeLength) {
      for (size_t s = 0; s < n; s++)
        if (leaf_of[s] >= 0) lengths[s] = static_cast<uint8_t>(depth[leaf_of[s]]);
      return lengths;
    }
    // Too deep: halving the counts evens them out for another try. Rounding up keeps a used symbol
    // at 1 or more, so it does not drop out of the code.
    for (uint64_t& f : frequency)
      if (f) f = (f + 1) / 2;
  }
}

// Canonical codes, as the reader assigns them.
std::vector<uint32_t> AssignCanonicalCodes(const std::vector<uint8_t>& lengths) {
  uint32_t per_length[33] = {};
  for (uint8_t l : lengths)
    if (l) per_length[l]++;
  uint32_t next[33] = {};
  uint32_t code = 0;
  for (int l = 1; l <= 32; l++) {
    // Lengths 1, 2, 2 give first codes 0 for length 1 and (0 + 1) << 1 = 2 for length 2, so the
    // codes are 0, 10 and 11 in binary.
    code = (code + per_length[l - 1]) << 1;
    next[l] = code;
  }
  std::vector<uint32_t> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); s++)
    if (lengths[s]) codes[s] = next[lengths[s]]++;
  return codes;
}

struct PrefixCode {
  std::vector<uint8_t> lengths;
  std::vector<uint32_t> codes;
  bool single = false;  // one symbol: written with no bits
  void Write(TbBitWriter* w, int symbol) const {
    if (!single) w->Put(codes[symbol], lengths[symbol]);
  }
};

PrefixCode MakePrefixCode(const std::vector<uint64_t>& frequency) {
  PrefixCode code;
  code.lengths = BuildCodeLengths(frequency);
  code.codes = AssignCanonicalCodes(code.lengths);
  code.single =
      std::count_if(code.lengths.begin(), code.lengths.end(), [](uint8_t l) { return l != 0; }) == 1;
  return code;
}

// Up to 128 lengths: all-zero bit, width, lengths with 4-bit zero runs.
void WritePlainLengths(TbBitWriter* w, const std::vector<uint8_t>& lengths) {
  uint8_t longest = *std::max_element(lengths.begin(), lengths.end());
  if (longest == 0) {
    w->Put(1, 1);
    return;
  }
  w->Put(0, 1);
  int width = 1;
  while ((1 << width) <= longest) width++;
  w->Put(width, 5);
  for (size_t i = 0; i < lengths.size();) {
    w->Put(lengths[i], width);
    i++;
    // Each written zero is followed by a 4-bit count of further zeros, even when that is 0. Twenty
    // zeros become a zero with run 15 and a zero with run 3.
    if (lengths[i - 1] == 0) {
      int run = 0;
      while (run < 15 && i + run < lengths.size() && lengths[i + run] == 0) run++;
      w->Put(run, 4);
      i += run;
    }
  }
}

// The 1024 code lengths through the two meta codes (lengths, then repeat counts).
void WriteCodeLengths(TbBitWriter* w, const std::vector<uint8_t>& lengths) {
  if (*std::max_element(lengths.begin(), lengths.end()) == 0) {
    w->Put(1, 1);
    return;
  }
  // One step of the list: a is the length, plus 32 if it repeats; c is the repeat-count symbol, or
  // -1 for none; v is an extra value of e bits.
  struct Item {
    int a, c, e;
    uint32_t v;
  };
  std::vector<Item> items;
  for (size_t i = 0; i < lengths.size();) {
    size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == lengths[i]) run++;
    if (run < 2) {
      items.push_back({lengths[i], -1, 0, 0});
    } else {
      uint32_t n = static_cast<uint32_t>(run - 2);
      if (n < 32) {
        items.push_back({32 + lengths[i], static_cast<int>(n), 0, 0});
      } else {
        // Longer runs use 32 + e with the rest in e bits. A run of 102 has n = 100 and n - 31 =
        // 69, so e = 6 and the extra value is 69 - 64 = 5.
        int e = 0;
        while ((2u << e) <= n - 31) e++;
        items.push_back({32 + lengths[i], 32 + e, e, n - 31 - (1u << e)});
      }
    }
    i += run;
  }
  std::vector<uint64_t> freq_a(64, 0), freq_b(64, 0);
  for (const Item& item : items) {
    freq_a[item.a]++;
    if (item.c >= 0) freq_b[item.c]++;
  }
  PrefixCode code_a = MakePrefixCode(freq_a), code_b = MakePrefixCode(freq_b);
  std::vector<uint8_t> meta(code_a.lengths);
  meta.insert(meta.end(), code_b.lengths.begin(), code_b.lengths.end());
  w->Put(0, 1);
  WritePlainLengths(w, meta);
  for (const Item& item : items) {
    code_a.Write(w, item.a);
    if (item.c < 0) continue;
    code_b.Write(w, item.c);
    if (item.c >= 32) w->Put(item.v, item.e);
  }
}

void AppendBigEndian32(std::vector<uint8_t>* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

// Writes the low `count` bits of value, highest first, filling each byte from its top bit. Put(5,
// 3) on an empty writer leaves the byte 0xA0.
void TbBitWriter::Put(uint64_t value, int count) {
  for (int i = count - 1; i >= 0; i--) {
    if (bits_ % 8 == 0) bytes_.push_back(0);
    if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (bits_ % 8));
    bits_++;
  }
}

void TbBitWriter::AlignToByte() { bits_ = bytes_.size() * 8; }

// Tokenises all blocks before encoding the first, because the shared code needs the counts of the
// whole data. `data` must not be empty: the last block's size is worked out from n - 1.
std::vector<uint8_t> EncodeTbFile(const std::vector<uint8_t>& data, const TbEncodeOptions& options) {
  const uint32_t block_size = 1u << options.block_bits;
  const uint32_t n = static_cast<uint32_t>((data.size() + block_size - 1) / block_size);
  std::vector<std::vector<Token>> block_tokens(n);
  std::vector<uint64_t> frequency(kTbSymbolCount, 0);
  for (uint32_t b = 0; b < n && !options.store_all; b++) {
    const uint32_t size =
        static_cast<uint32_t>(std::min<size_t>(block_size, data.size() - size_t{b} * block_size));
    block_tokens[b] = TokeniseBlock(data.data() + size_t{b} * block_size, size, options.distances);
    for (const Token& t : block_tokens[b]) frequency[t.symbol]++;
  }
  PrefixCode code = MakePrefixCode(frequency);

  std::vector<std::vector<uint8_t>> blocks(n);
  std::vector<uint32_t> compressed_sizes(n);
  for (uint32_t b = 0; b < n; b++) {
    const uint8_t* start = data.data() + size_t{b} * block_size;
    const uint32_t size =
        static_cast<uint32_t>(std::min<size_t>(block_size, data.size() - size_t{b} * block_size));
    TbBitWriter w;
    for (const Token& t : block_tokens[b]) {
      code.Write(&w, t.symbol);
      if (t.extra_bits) w.Put(t.extra_value, t.extra_bits);
    }
    std::vector<uint8_t> bytes = w.bytes();
    // A code with one symbol spends no bits, yet the size cannot be 0, which the size field uses
    // for a full block.
    if (bytes.empty()) bytes.push_back(0);
    // Stored raw unless the coded form is smaller, so the compressed size never exceeds the plain
    // size, and equality marks a raw block.
    if (options.store_all || bytes.size() >= size) bytes.assign(start, start + size);
    compressed_sizes[b] = static_cast<uint32_t>(bytes.size());
    blocks[b] = std::move(bytes);
  }

  TbBitWriter fields;
  const uint32_t last = static_cast<uint32_t>(data.size() - size_t{n - 1} * block_size);
  // The fields are block_bits wide, one bit too few for the full block size, so that is written as
  // 0.
  for (uint32_t b = 0; b < n; b++)
    fields.Put(compressed_sizes[b] == block_size ? 0 : compressed_sizes[b], options.block_bits);
  fields.Put(last == block_size ? 0 : last, options.block_bits);
  for (int32_t d : options.distances) fields.Put(static_cast<uint32_t>(d), options.block_bits);
  TbBitWriter lengths;
  WriteCodeLengths(&lengths, code.lengths);

  std::vector<uint8_t> file(kTbBanner.begin(), kTbBanner.end());
  // Counted from the first byte of the file, with two 4-byte checksums per block and 4 bytes for
  // the header's own checksum.
  const uint32_t h = static_cast<uint32_t>(kTbHeaderFixedBytes + 8 * size_t{n} + fields.bytes().size() +
                                           lengths.bytes().size() + 4);
  AppendBigEndian32(&file, h);
  file.push_back(0);
  file.push_back(0);
  file.push_back(static_cast<uint8_t>(options.block_bits));
  file.push_back(kTbDistanceSlots);
  AppendBigEndian32(&file, n);
  AppendBigEndian32(&file, kTbFormatMark);
  for (uint32_t b = 0; b < n; b++) {
    const uint8_t* start = data.data() + size_t{b} * block_size;
    const uint32_t size =
        static_cast<uint32_t>(std::min<size_t>(block_size, data.size() - size_t{b} * block_size));
    AppendBigEndian32(&file, UpdateTbCrc32(start, size, 0));
    AppendBigEndian32(&file, UpdateTbCrc32(blocks[b].data(), blocks[b].size(), 0));
  }
  file.insert(file.end(), fields.bytes().begin(), fields.bytes().end());
  file.insert(file.end(), lengths.bytes().begin(), lengths.bytes().end());
  // Covers everything written so far, so it has to come before the blocks are appended.
  AppendBigEndian32(&file, UpdateTbCrc32(file.data(), file.size(), 0));
  for (const auto& block : blocks) file.insert(file.end(), block.begin(), block.end());
  return file;
}

uint32_t ReadTbHeaderSize(const std::vector<uint8_t>& file) {
  return uint32_t{file[64]} << 24 | uint32_t{file[65]} << 16 | uint32_t{file[66]} << 8 | file[67];
}

void PutTbBigEndian32(std::vector<uint8_t>* file, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; i++) (*file)[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// The header size is read from the file itself, so a changed size field also moves where the
// checksum is put. It must lie between 4 and the file's length.
void RefreshTbHeaderChecksum(std::vector<uint8_t>* file) {
  const uint32_t h = ReadTbHeaderSize(*file);
  PutTbBigEndian32(file, h - 4, UpdateTbCrc32(file->data(), h - 4, 0));
}

bool WriteTbFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The close stands first so that it also happens after a short write; its result counts because
  // buffered data may fail only then.
  return std::fclose(f) == 0 && ok;
}

bool WriteSparseTbFile(const std::string& path, uint64_t size,
                       const std::map<uint64_t, std::vector<uint8_t>>& planted) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  // Sets the length without writing data, so ranges with nothing planted read as zeros and a huge
  // file need not fill the disk.
  bool ok = ftruncate(fd, static_cast<off_t>(size)) == 0;
  for (const auto& [offset, bytes] : planted) {
    if (!ok) break;
    ok = pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
         static_cast<ssize_t>(bytes.size());
  }
  ok = close(fd) == 0 && ok;
  // A half-built file is removed, so a failed call does not leave one behind for a later test to
  // open.
  if (!ok) unlink(path.c_str());
  return ok;
}
