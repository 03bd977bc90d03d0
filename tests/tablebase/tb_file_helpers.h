// Helpers for tests of compressed table files held in memory.
#pragma once

#include <cstdio>
#include <vector>

#include "tablebase/decode.h"

// A read-only stream over a file image (valid while `bytes` lives).
inline FILE* OpenTbImage(const std::vector<uint8_t>& bytes) {
  return fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
}

// Reads the header of an image: the error code, and the decoder in *decoder when 0.
inline int ReadTbImageHeader(const std::vector<uint8_t>& bytes, BlockDecoder** decoder) {
  FILE* f = OpenTbImage(bytes);
  int error = ReadTbFileHeader(f, decoder);
  std::fclose(f);
  return error;
}

// Decodes every block of an image into one buffer; empty on any error (kind in *error).
inline std::vector<uint8_t> DecodeTbImage(const std::vector<uint8_t>& bytes, int* error) {
  BlockDecoder* d = nullptr;
  *error = ReadTbImageHeader(bytes, &d);
  std::vector<uint8_t> out;
  if (*error) return out;
  DecodeContext* context = nullptr;
  AllocDecodeContext(&context, kTbBlockBytes);
  FILE* f = OpenTbImage(bytes);
  std::vector<uint8_t> block(d->block_size);
  for (int b = 0; b < d->block_count && *error == 0; b++) {
    int size = 0;
    *error = DecodeTbBlock(context, d, f, b, block.data(), &size);
    if (*error == 0) out.insert(out.end(), block.begin(), block.begin() + size);
  }
  std::fclose(f);
  FreeDecodeContext(&context);
  FreeBlockDecoder(d);
  if (*error) out.clear();
  return out;
}
