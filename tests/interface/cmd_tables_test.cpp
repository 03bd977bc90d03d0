/*
 * Checks how a size typed by the user becomes a table size, and that a newly made table holds
 * empty entries. Sizes are parsed to bytes, divided by the entry size and rounded down to a power
 * of two.
 */
#include "interface/cmd_tables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "interface/commands.h"
#include "interface/input.h"
#include "search/hash.h"
#include "support/command_line.h"
#include "support/engine_fixture.h"

namespace {

TEST(TableSizes, AreComputedInSixtyFourBits) {
  struct Row {
    const char* word;
    int64_t bytes;
    int trans_bits;  // buckets of 48 bytes
  };
  // 100K is 102400 bytes, or 2133 buckets of 48, which rounds down to 2048, 11 bits. Suffixes
  // multiply, so 2kM is 2 * 1024 * 1048576, and a number too large for 64 bits stops at INT64_MAX.
  const Row rows[] = {
      {"48K", 49152, 10},           {"100K", 102400, 11},       {"64M", 67108864, 20},
      {"2049M", 2148532224, 25},    {"3000000000", 3000000000, 25},
      {"2kM", 2147483648, 25},      {"-5", -5, 0},
      {"99999999999999999999M", INT64_MAX, 57},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ParseTableSize(row.word), row.bytes) << row.word;
    if (row.bytes > 0) {
      EXPECT_EQ(CountTableBits(row.bytes, 48), row.trans_bits) << row.word;
    }
  }
  EXPECT_EQ(CountTableBits(16384, 24), 9);  // 512 entries: 12K
}

struct HashCommandTest : EngineFixture {
  // Later tests share these global tables, and a destructor runs even when an ASSERT ends the test
  // early.
  ~HashCommandTest() override {
    OutputOf("hash 3M");
    OutputOf("hashp 768K");
  }
};

TEST_F(HashCommandTest, ANewTableStartsWipedWhateverItsMemoryHeld) {
  OutputOf("hash 48K");
  // Non-zero rubbish makes leftovers visible if the next table gets the same memory.
  std::memset(static_cast<void*>(tt_table), 0xAB, sizeof(TranspositionBucket) * tt_bucket_count);
  EXPECT_EQ(OutputOf("hash 48K"), "hash table memory =   48K bytes.\n");
  ASSERT_EQ(tt_bucket_count, 1024);
  for (int32_t i = 0; i < tt_bucket_count; i++)
    for (const TranspositionEntry& e : tt_table[i].entry) {
      ASSERT_EQ(e.score_word, 0u) << i;
      // An empty bucket entry is not all zero bits: its move word has a packed value of its own,
      // so clearing the memory would not do.
      ASSERT_EQ(e.move_word, PackMoveWord(7, 0, 0, 0)) << i;
      ASSERT_EQ(e.lock_lo | e.lock_hi, 0u) << i;
    }
  OutputOf("hashp 16K");
  ASSERT_EQ(pawn_tt_entry_count, 512);
  for (int32_t i = 0; i < pawn_tt_entry_count; i++) ASSERT_EQ(pawn_tt_table[i].pawn_key, 0u) << i;
}

}  // namespace
