#include "core/bits.h"

#include <gtest/gtest.h>

#include "core/board.h"
#include "support/test_support.h"

TEST(Bits, ScansAndEmptySets) {
  EnsureEngineInitialised();
  EXPECT_EQ(FindLowestSquare(square_bit[A1]), 0);
  EXPECT_EQ(FindLowestSquare(square_bit[H8]), 63);
  EXPECT_EQ(FindLowestSquare(0), 64);
  EXPECT_EQ(FindHighestSquare(square_bit[A1] | square_bit[H8]), 63);
  EXPECT_EQ(FindHighestSquare(0), 16);
  for (int s = 0; s < 64; s++) {
    EXPECT_EQ(FindLowestSquare(square_bit[s] | square_bit[H8]), s);
    EXPECT_EQ(FindHighestSquare(square_bit[s] | square_bit[A1]), s);
  }
}

// The hardware scans must agree with the table definition the evaluation reads.
TEST(Bits, ScansAgreeWithTheSixteenBitTables) {
  EnsureEngineInitialised();
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 2000; i++) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    Bitboard set = x & (x >> (i % 61));
    int low = 64;
    for (int g = 0; g < 4; g++) {
      unsigned group = set >> (48 - 16 * g) & 0xFFFF;
      if (group) {
        low = 16 * g + msb_index_16[group];
        break;
      }
    }
    EXPECT_EQ(FindLowestSquare(set), low);
    int high = 16;
    for (int k = 0; k < 4; k++) {
      unsigned group = set >> (16 * k) & 0xFFFF;
      if (group) {
        high = 48 - 16 * k + lsb_index_16[group];
        break;
      }
    }
    EXPECT_EQ(FindHighestSquare(set), high);
    EXPECT_EQ(CountBits(set), bit_count_8[set & 255] + bit_count_8[set >> 8 & 255] + bit_count_8[set >> 16 & 255] +
                                  bit_count_8[set >> 24 & 255] + bit_count_8[set >> 32 & 255] +
                                  bit_count_8[set >> 40 & 255] + bit_count_8[set >> 48 & 255] + bit_count_8[set >> 56]);
  }
}

TEST(Bits, ComputeBitMask) {
  const struct {
    int n;
    Bitboard mask;
  } cases[] = {{0, 0},
               {128, 0},
               {64, ~Bitboard{0}},
               {120, 0xFF},
               {1, 0x8000000000000000ull},
               {8, 0xFF00000000000000ull},
               {16, 0xFFFF000000000000ull},
               {111, 0x1FFFF},
               {63, 0xFFFFFFFFFFFFFFFEull},
               {65, 0x7FFFFFFFFFFFFFFFull},
               {127, 1}};
  for (const auto& c : cases) EXPECT_EQ(ComputeBitMask(c.n), c.mask) << "n=" << c.n;
}

TEST(Bits, ByteTables) {
  EnsureEngineInitialised();
  EXPECT_EQ(msb_index_16[0], 16);
  EXPECT_EQ(msb_index_16[0x8000], 0);
  EXPECT_EQ(msb_index_16[1], 15);
  EXPECT_EQ(lsb_index_16[0x8001], 15);
  EXPECT_EQ(lsb_index_16[0x8000], 0);
  EXPECT_EQ(first_bit_8[0], 8);
  EXPECT_EQ(first_bit_8[0x80], 0);   // file a
  EXPECT_EQ(first_bit_8[0x11], 3);   // files d, h
  EXPECT_EQ(last_bit_8[0x11], 7);
  EXPECT_EQ(last_bit_8[0], 8);
  EXPECT_EQ(bit_count_8[0xFF], 8);
  EXPECT_EQ(adjacent_pair_8[0x00], 0);
  EXPECT_EQ(adjacent_pair_8[0xC0], 1);  // files a, b: higher file b
  EXPECT_EQ(adjacent_pair_8[0xC3], 7);  // the rightmost pair g, h
  EXPECT_EQ(adjacent_pair_8[0xAA], 0);
  EXPECT_EQ(file_gap_8[0x81], 6);
  EXPECT_EQ(file_gap_8[0x80], 0);
  EXPECT_EQ(file_gap_8[0xA1], 4);  // a, c, h
}

TEST(Bits, OutsidePasserTables) {
  EnsureEngineInitialised();
  const int a = 0x80, b = 0x40, c = 0x20, d = 0x10, e = 0x08, g = 0x02, h = 0x01;
  EXPECT_EQ(outside_passer_test[a][0], 1);      // one passer on a, no enemy pawns
  EXPECT_EQ(outside_passer_test[h][0], 0);      // one passer on h, no enemy pawns
  EXPECT_EQ(outside_passer_test[0][0xFF], 0);   // no passers
  EXPECT_EQ(outside_passer_test[a][d | e], 1);  // enemy pawns far from a
  EXPECT_EQ(outside_passer_test[a][b], 0);      // enemy pawn next to it
  EXPECT_EQ(outside_passer_test[h][c | d], 1);  // on h with enemy pawns far toward a
  EXPECT_EQ(outside_passer_test[a | h][d], 2);  // both wings
  EXPECT_EQ(outside_passer_test[a | h][b], 1);
  EXPECT_EQ(outside_candidate_test[a][b], 1);
  EXPECT_EQ(outside_candidate_test[h][g], 1);
  EXPECT_EQ(outside_candidate_test[c][e], 1);
  EXPECT_EQ(outside_candidate_test[c][a | e], 0);  // pawns two files off on both sides
  EXPECT_EQ(outside_candidate_test[c | e][d], 2);
}
