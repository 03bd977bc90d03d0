// Test tooling: writes endgame table files from their format, raw or block-compressed,
// independently of the engine's reader (it shares only the banner and the checksum).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Bits written most significant first, as the compressed format reads them.
class TbBitWriter {
 public:
  void Put(uint64_t value, int count);  // the low `count` bits of value, highest first
  void AlignToByte();
  size_t bit_count() const { return bits_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t bits_ = 0;
};

struct TbEncodeOptions {
  int block_bits = 13;  // log2 of the block size
  std::array<int32_t, 24> distances = {1,  2,  3,  4,  5,  6,  7,   8,   9,   10,   12,   16,
                                       24, 32, 48, 61, 62, 64, 128, 256, 512, 1024, 2048, 4096};
  bool store_all = false;  // every block stored as it stands
};

// The whole compressed file for `data`.
std::vector<uint8_t> EncodeTbFile(const std::vector<uint8_t>& data, const TbEncodeOptions& options = {});

// Header size field, and a fresh header checksum after a test changed header bytes.
uint32_t ReadTbHeaderSize(const std::vector<uint8_t>& file);
void RefreshTbHeaderChecksum(std::vector<uint8_t>* file);
// Big-endian store into a file image.
void PutTbBigEndian32(std::vector<uint8_t>* file, size_t offset, uint32_t value);

bool WriteTbFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A file of `size` bytes that is empty (sparse, reading as zeros) except for the
// planted bytes at their offsets. False when the file system refuses the size.
bool WriteSparseTbFile(const std::string& path, uint64_t size,
                       const std::map<uint64_t, std::vector<uint8_t>>& planted);
