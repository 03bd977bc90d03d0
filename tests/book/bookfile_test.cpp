// The book file layer: record bytes, the move key, cluster reads of untrusted files,
// in-place writes, and the opening of the book files with the version test.
#include "book/bookfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/printer.h"
#include "core/types.h"
#include "support/scoped_value.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Stores the low byte first, so 0x001E0000 becomes 00 00 1E 00. The vector must already reach at +
// 3, since the indexing is unchecked.
void PutWord(Bytes* bytes, long at, uint32_t value) {
  for (int i = 0; i < 4; i++) (*bytes)[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A book of one cluster in `slot` holding `count` records with keys 1..count, its index
// entry at `offset` (normally 131072), and the version trailer 30.0.
Bytes MakeBook(int slot, int count, long offset = kBookClusterStart) {
  // Filling the index with 0xFF leaves every slot but the chosen one without a cluster. For two
  // records the file has 131072 + 4 + 40 + 4 = 131120 bytes.
  Bytes bytes(kBookClusterStart, 0xFF);
  bytes.resize(kBookClusterStart + 4 + count * kBookRecordBytes + 4);
  // Only the index entry follows `offset`; the cluster itself stays at kBookClusterStart, which
  // lets a test point the entry at a wrong place.
  PutWord(&bytes, slot * 4L, static_cast<uint32_t>(offset));
  PutWord(&bytes, kBookClusterStart, static_cast<uint32_t>(count));
  // Keys ascend, and the record at index i has key i + 1, so a search for key 2999 must answer
  // 2998.
  for (int i = 0; i < count; i++) {
    BookRecord record{static_cast<uint64_t>(i + 1), 0x80000001u + static_cast<uint32_t>(i), 0.0f,
                      kNoCapValue};
    WriteBookRecordBytes(record, &bytes[kBookClusterStart + 4 + i * kBookRecordBytes]);
  }
  PutWord(&bytes, static_cast<long>(bytes.size()) - 4, 0x001E0000);
  return bytes;
}

// The mode "rb+" reads and writes without truncating, as in-place cluster writes need. The caller
// closes the file.
FILE* OpenBytes(const std::string& path, const Bytes& bytes) {
  WriteFileText(path, std::string(bytes.begin(), bytes.end()));
  return std::fopen(path.c_str(), "rb+");
}

}  // namespace

// The 20 bytes are the key at 0, flags and count at 8, the learned value at 12 (0.5f is
// 0x3F000000) and the CAP value at 16, here 0xFFFF0000, which is -65536.
TEST(BookRecordBytes, AreLittleEndianFieldByField) {
  BookRecord record{0xA2D1E95EE01FF40Dull, 0x80000001u, 0.5f, kNoCapValue};
  unsigned char bytes[kBookRecordBytes];
  WriteBookRecordBytes(record, bytes);
  const unsigned char expected[kBookRecordBytes] = {0x0d, 0xf4, 0x1f, 0xe0, 0x5e, 0xe9, 0xd1,
                                                    0xa2, 0x01, 0x00, 0x00, 0x80, 0x00, 0x00,
                                                    0x00, 0x3f, 0x00, 0x00, 0xff, 0xff};
  EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
  BookRecord back = ReadBookRecordBytes(bytes);
  EXPECT_EQ(back.book_key, record.book_key);
  EXPECT_EQ(back.flags_and_count, record.flags_and_count);
  EXPECT_EQ(back.learned_value, 0.5f);
  EXPECT_EQ(back.cap_value, kNoCapValue);
  // A learned value that is not a number reads as nothing learned.
  for (float odd : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    record.learned_value = odd;
    WriteBookRecordBytes(record, bytes);
    EXPECT_EQ(ReadBookRecordBytes(bytes).learned_value, 0.0f);
  }
  // The high half of the word is the major version (0x1E is 30) and the low half the minor one.
  EXPECT_EQ(BookVersionWord(), 0x001E0000);
}

TEST(BookKey, OfTheFirstMoveCarriesTheStartPositionsTopBits) {
  EnsureEngineInitialised();
  SearchContext* ctx = search_context;
  // The move is made from ply 1, so that ply needs the start position's state first.
  ctx->ply_state[1] = ctx->ply_state[0];
  const BoardState before = ctx->current_board;
  const uint64_t key = ComputeMoveBookKey(ctx, 1, PackMove(E2, E4, kPawn), 1);
  EXPECT_EQ(key, 0xA2D1E95EE01FF40Dull);
  // The slot is the top 15 bits of the key: 0xA2D1 >> 1 = 0x5168 = 20840. That makes 32768 slots
  // of four bytes, exactly the 131072 index bytes.
  EXPECT_EQ(BookSlotOfKey(key), 20840);
  // The top 16 bits come from the position before the move, so the moves of one position share a
  // slot and a single cluster read finds them together.
  EXPECT_EQ(key >> 48, ctx->current_board.hash_key >> 48);
  EXPECT_EQ(0, std::memcmp(&before, &ctx->current_board, sizeof before)) << "the move is taken back";
}

TEST(BookCluster, IsReadWholeAndWrittenBackInPlace) {
  const std::string dir = MakeTempDir();
  // Larger than any fixed buffer a reader might hold.
  FILE* book = OpenBytes(dir + "/big.bin", MakeBook(7, 3000));
  BookCluster cluster;
  ASSERT_TRUE(ReadBookCluster(book, 7, &cluster));
  ASSERT_EQ(cluster.records.size(), 3000u);
  EXPECT_EQ(cluster.offset, kBookClusterStart);
  EXPECT_EQ(FindBookRecord(cluster, 2999), 2998);
  EXPECT_EQ(FindBookRecord(cluster, 5000), -1);
  // The cluster object still holds 3000 records from the read above; a failed read has to empty
  // it, or stale records would pass for slot 8's.
  EXPECT_FALSE(ReadBookCluster(book, 8, &cluster)) << "a slot without a cluster";
  EXPECT_TRUE(cluster.records.empty());

  // Reading again is necessary because the failed read cleared the records.
  ASSERT_TRUE(ReadBookCluster(book, 7, &cluster));
  cluster.records[2998].learned_value = -1.25f;
  cluster.records[2998].cap_value = 35;
  ASSERT_TRUE(WriteBookCluster(book, cluster));
  BookCluster again;
  // A fresh object proves that the values come from the file. Record 2997 next to the changed one
  // must keep its 0.
  ASSERT_TRUE(ReadBookCluster(book, 7, &again));
  EXPECT_EQ(again.records[2998].learned_value, -1.25f);
  EXPECT_EQ(again.records[2998].cap_value, 35);
  EXPECT_EQ(again.records[2997].learned_value, 0.0f);
  std::fclose(book);
  // The size is taken after the file is closed, when buffered writes have reached it: 131072 + 4 +
  // 60000 + 4 = 191080 bytes.
  EXPECT_EQ(ReadFileText(dir + "/big.bin").size(), MakeBook(7, 3000).size()) << "nothing is appended";
}

TEST(BookCluster, OfAnUntrustedFileMustFitTheFile) {
  const std::string dir = MakeTempDir();
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // As a signed word 0xFFFFFFF0 is -16, so a test against an upper bound alone would let it
  // through.
  Bytes negative_count = MakeBook(3, 2);
  PutWord(&negative_count, kBookClusterStart, 0xFFFFFFF0u);
  // Three records need 64 bytes with the count word, but only 48 remain from the cluster start,
  // trailer included.
  Bytes long_count = MakeBook(3, 2);
  PutWord(&long_count, kBookClusterStart, 3);
  // This count times 20 bytes does not fit in 32 bits, so a size computed in that width could wrap
  // to one that seems to fit.
  Bytes huge_count = MakeBook(3, 2);
  PutWord(&huge_count, kBookClusterStart, 0x7FFFFFFF);
  // The entry on the trailer makes the version word serve as a count: 0x001E0000 is 1966080
  // records, far more than the file holds.
  const Case cases[] = {
      {"an entry inside the index", MakeBook(3, 2, 64)},
      {"an entry past the end", MakeBook(3, 2, 1 << 30)},
      {"an entry on the trailer", MakeBook(3, 2, kBookClusterStart + 4 + 2 * kBookRecordBytes)},
      {"a negative count", negative_count},
      {"a count one past the file", long_count},
      {"a count far past the file", huge_count},
  };
  for (const Case& c : cases) {
    FILE* book = OpenBytes(dir + "/bad.bin", c.bytes);
    BookCluster cluster;
    EXPECT_FALSE(ReadBookCluster(book, 3, &cluster)) << c.what;
    EXPECT_TRUE(cluster.records.empty()) << c.what;
    std::fclose(book);
  }
  // The same book unaltered is read, so the refusals above come from the changed entry or count.
  FILE* good = OpenBytes(dir + "/good.bin", MakeBook(3, 2));
  BookCluster cluster;
  EXPECT_TRUE(ReadBookCluster(good, 3, &cluster));
  EXPECT_EQ(cluster.records.size(), 2u);
  std::fclose(good);
}

TEST(BookFiles, OpenAsAtStartUpAndRefuseOldOrShortBooks) {
  EnsureEngineInitialised();
  const std::string dir = bookpath;  // the test process's own directory
  ScopedValue keep_main(book_bin_file, static_cast<FILE*>(nullptr));
  ScopedValue keep_starter(books_bin_file, static_cast<FILE*>(nullptr));
  ScopedValue keep_active(active_starter_book, static_cast<FILE*>(nullptr));
  ScopedValue keep_computer(bookc_bin_file, static_cast<FILE*>(nullptr));

  Bytes old = MakeBook(3, 2);
  PutWord(&old, static_cast<long>(old.size()) - 4, 0x00100005);  // version 16.5
  Bytes current = MakeBook(3, 2);
  // The trailer holds a current version, so only the length of 100 bytes, less than the index
  // alone, can cause the refusal.
  Bytes short_book(100, 0);
  PutWord(&short_book, 96, 0x001E0000);
  const std::string refused = "\nERROR!  book.bin not made by version 17.0 or later\n";
  struct Case {
    const char* what;
    const Bytes* book;
    int opened;
    std::string output;
  };
  const Case cases[] = {
      {"old version", &old, 0, refused},
      {"too short", &short_book, 0, refused},
      {"current", &current, 1, ""},
  };
  for (const Case& c : cases) {
    WriteFileText(dir + "/book.bin", std::string(c.book->begin(), c.book->end()));
    // Seven bytes of plain text are enough for the starter book: it opens whenever the main book
    // does, without a version test of its own.
    WriteFileText(dir + "/books.bin", "starter");
    testing::internal::CaptureStdout();
    EXPECT_EQ(OpenBookFiles(kShowAlways), c.opened) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.what;
    EXPECT_EQ(book_bin_file != nullptr, c.opened == 1) << c.what;
    EXPECT_EQ(active_starter_book != nullptr, c.opened == 1) << c.what << ": the starter book goes with it";
    // Each round closes its books so that the next one opens the rewritten files from a closed
    // state.
    CloseBookFiles();
    EXPECT_EQ(book_bin_file, nullptr);
    EXPECT_EQ(active_starter_book, nullptr);
  }
  std::remove((dir + "/book.bin").c_str());
  std::remove((dir + "/books.bin").c_str());
  // With both files missing each is reported, whereas a main book refused for its version prints
  // its own message alone.
  testing::internal::CaptureStdout();
  EXPECT_EQ(OpenBookFiles(kShowAlways), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "unable to open book file [" + dir + "/book.bin].\nbook is disabled\nunable to open book file [" +
                dir + "/books.bin].\n");
  CloseBookFiles();
}
