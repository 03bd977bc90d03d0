#include "core/random.h"

#include <gtest/gtest.h>

#include "core/keys.h"
#include "support/test_support.h"

// The generator is consumed by the start-up keys, so the first draws are
// recomputed here from a reset state.
TEST(Random, FirstDrawsAfterSeeding) {
  EnsureEngineInitialised();
  random_unseeded = true;
  EXPECT_EQ(DrawRandomU32(), 0x039B11BFu);
  EXPECT_EQ(DrawRandomU32(), 0x4890D6A4u);
  EXPECT_EQ(DrawRandomU32(), 0x37539B8Au);
  random_unseeded = true;
  EXPECT_EQ(DrawRandomU64(), 0x4890D6A4039B11BFull);
}

TEST(Random, SampleKeys) {
  EnsureEngineInitialised();
  EXPECT_EQ(white_pawn_keys[0], 0x4890D6A4039B11BFull);
  EXPECT_EQ(black_king_keys[63], 0x9475361B15B45CD5ull);
  EXPECT_EQ(book_side_keys[0], 0xF09E5EFD02768135ull);
  EXPECT_EQ(book_side_keys[1], 0x8FDC91EE2D536CE9ull);
  EXPECT_EQ(en_passant_keys[0], 0u);
  EXPECT_NE(en_passant_keys[64], 0u);
}
