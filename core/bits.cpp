/*
 * Builds bit masks and the lookup tables for 16-bit words and file sets. BuildBitScanTables
 * computes each entry by plain loops over bits or files and needs no other table first.
 */
#include "core/bits.h"

uint8_t msb_index_16[65536];
uint8_t lsb_index_16[65536];
uint8_t first_bit_8[256];
uint8_t last_bit_8[256];
uint8_t bit_count_8[256];
uint8_t adjacent_pair_8[256];
uint8_t file_gap_8[256];
int8_t outside_passer_test[256][256];
int8_t outside_candidate_test[256][256];

Bitboard ComputeBitMask(int n) {
  // Handled first because a 64-bit value must not be shifted by 64 or more. Of the rest, n = 2
  // gives the top two bits and n = 111 the low 17.
  if (n <= 0 || n >= 128) return 0;
  if (n == 64) return ~Bitboard{0};
  if (n < 64) return ~Bitboard{0} << (64 - n);
  return ~Bitboard{0} >> (n - 64);
}

namespace {

// Files of a file set, a (bit 7) first.
int LowestFile(int set) {
  for (int f = 0; f < 8; f++)
    if (set & (0x80 >> f)) return f;
  return 8;
}

int HighestFile(int set) {
  for (int f = 7; f >= 0; f--)
    if (set & (0x80 >> f)) return f;
  return 8;
}

// Entry [P][O] of the outside-passer (candidate = false) or outside-candidate table.
int OutsideTest(int passers, int others, bool candidate) {
  if (passers == 0) return 0;
  int low = LowestFile(passers);
  int high = HighestFile(passers);
  // The outermost passer's own file is ignored on each side. Passers a and h against d and e score
  // 2: file 3 >= 0 + 2, and 4 + 1 < 7.
  int lo = LowestFile(others & ~(0x80 >> low));
  int hi = HighestFile(others & ~(0x80 >> high));
  int result;
  if (candidate)
    result = (lo >= low - 1 ? 1 : 0) + (hi <= high + 1 ? 1 : 0);
  else
    result = (lo >= low + 2 ? 1 : 0) + (hi + 1 < high ? 1 : 0);
  // One file counts once: a candidate on d against c and e meets both tests but scores 1.
  if (low == high && result > 1) result = 1;
  return result;
}

}  // namespace

void BuildBitScanTables() {
  for (int v = 0; v < 65536; v++) {
    int highest = -1, lowest = -1;
    for (int b = 15; b >= 0; b--)
      if (v & (1 << b)) {
        highest = b;
        break;
      }
    for (int b = 0; b < 16; b++)
      if (v & (1 << b)) {
        lowest = b;
        break;
      }
    msb_index_16[v] = static_cast<uint8_t>(v ? 15 - highest : 16);
    lsb_index_16[v] = static_cast<uint8_t>(v ? 15 - lowest : 16);
  }
  for (int v = 0; v < 256; v++) {
    first_bit_8[v] = static_cast<uint8_t>(LowestFile(v));
    last_bit_8[v] = static_cast<uint8_t>(HighestFile(v));
    bit_count_8[v] = static_cast<uint8_t>(std::popcount(static_cast<unsigned>(v)));
    int pair = 0;
    // Scans from the h-file. The last pair, a and b, gives 1, which leaves 0 free for none.
    for (int l = 0; l <= 6; l++)
      if ((v >> l & 3) == 3) {
        pair = 7 - l;
        break;
      }
    adjacent_pair_8[v] = static_cast<uint8_t>(pair);
    int gap = 0, previous = -1;
    for (int f = 0; f < 8; f++)
      if (v & (0x80 >> f)) {
        // Files a, d and h leave gaps of 2 and 3, so 3 is kept; empty files outside the outermost
        // ones do not count.
        if (previous >= 0 && f - previous - 1 > gap) gap = f - previous - 1;
        previous = f;
      }
    file_gap_8[v] = static_cast<uint8_t>(gap);
  }
  for (int p = 0; p < 256; p++)
    for (int o = 0; o < 256; o++) {
      outside_passer_test[p][o] = static_cast<int8_t>(OutsideTest(p, o, false));
      outside_candidate_test[p][o] = static_cast<int8_t>(OutsideTest(p, o, true));
    }
}
