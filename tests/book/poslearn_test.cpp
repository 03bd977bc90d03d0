// Position learning on scratch files: the ring's header and wrap, headers that do not
// fit the file, and seeding the transposition table.
#include "book/poslearn.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "book/bookfile.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/game_state.h"
#include "core/printer.h"
#include "core/settings.h"
#include "search/hash.h"
#include "support/engine_fixture.h"
#include "support/test_book.h"

namespace {

// A scratch position.bin with this header and `entries` entries of zeros.
FILE* MakeLessonFile(int32_t count, int32_t newest, long entries) {
  // A `tmpfile` is open for reading and writing and vanishes when it is closed, so no test has to
  // delete anything.
  FILE* file = std::tmpfile();
  // The vector starts out zeroed, so only the two header words need filling in. The casts below
  // let negative values through: a newest slot of -1 is written as four 0xFF bytes.
  std::vector<unsigned char> bytes(kLessonHeaderBytes + kLessonEntryBytes * entries);
  WriteLittleEndian(bytes.data(), static_cast<uint32_t>(count), 4);
  WriteLittleEndian(bytes.data() + 4, static_cast<uint32_t>(newest), 4);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fflush(file);
  return file;
}

// The destructor body runs before the members are destroyed, so it closes the test's own file
// before `keep_bin` puts the former handle back. A test that closes the file itself must therefore
// null the global, or it would be closed twice.
struct PositionLearning : EngineFixture {
  ScopedValue<FILE*> keep_bin{position_bin_file};
  ScopedValue<int> flags{learning_flags, 7};
  ScopedValue<int> quiet{display_class_mask, 0};
  ~PositionLearning() override {
    if (position_bin_file) std::fclose(position_bin_file);
  }
};

TEST_F(PositionLearning, TheFullRingKeepsItsCountAndWrapsToSlotZero) {
  // One entry short of full: 65535 lessons, the newest in slot 65534. The next store fills slot
  // 65535, and the one after it has to wrap.
  position_bin_file = MakeLessonFile(kLessonRingSize - 1, kLessonRingSize - 2, kLessonRingSize - 1);
  const LearnedPositionEntry first{0x1111, 0x2222}, second{0x3333, 0x4444};
  LearnedPositionHeader header;

  ASSERT_TRUE(StoreLessonEntry(first));
  ASSERT_TRUE(ReadLessonHeader(&header));
  EXPECT_EQ(header.lesson_count, 65536);
  EXPECT_EQ(header.newest_slot, 65535);
  std::string bytes = ReadOpenFile(position_bin_file);
  ASSERT_EQ(bytes.size(), 8u + 16 * 65536);
  // Slot n starts at byte 8 + 16 * n, so the last slot starts at 1048568 and ends exactly at the
  // end of the file.
  EXPECT_EQ(ReadLittleEndian(reinterpret_cast<const unsigned char*>(&bytes[8 + 16 * 65535]), 8), 0x1111u);

  ASSERT_TRUE(StoreLessonEntry(second));
  ASSERT_TRUE(ReadLessonHeader(&header));
  // The count stays at the ring size while the newest slot goes from 65535 to 0. The oldest entry
  // is overwritten in place, so the file does not grow.
  EXPECT_EQ(header.lesson_count, 65536);
  EXPECT_EQ(header.newest_slot, 0);
  bytes = ReadOpenFile(position_bin_file);
  EXPECT_EQ(bytes.size(), 8u + 16 * 65536);
  EXPECT_EQ(ReadLittleEndian(reinterpret_cast<const unsigned char*>(&bytes[8]), 8), 0x3333u);
  EXPECT_EQ(ReadLittleEndian(reinterpret_cast<const unsigned char*>(&bytes[16]), 8), 0x4444u);
}

TEST_F(PositionLearning, AHeaderThatDoesNotFitTheFileTurnsLearningOffAndLeavesTheFile) {
  // The newest slot is held to the range -1 to 65535 but not to the count: 3 lessons with newest
  // slot 7 pass. The file must hold the entries counted: {2, 1, 1} claims 40 bytes and has 24.
  // 65537 lessons fail although the file is long enough for them.
  const struct {
    int32_t count, newest;
    long entries;
    bool sound;
  } cases[] = {
      {0, -1, 0, true},     {1, 0, 1, true},   {3, 7, 3, true},          {65536, 65535, 65536, true},
      {2, 1, 1, false},     {-1, 0, 0, false}, {65537, 0, 65537, false}, {0, -2, 0, false},
      {0, 65536, 0, false}, {1, 0, 0, false},
  };
  for (const auto& c : cases) {
    learning_flags = 7;
    position_bin_file = MakeLessonFile(c.count, c.newest, c.entries);
    const std::string before = ReadOpenFile(position_bin_file);
    LearnedPositionHeader header;
    EXPECT_EQ(ReadLessonHeader(&header), c.sound) << c.count << " " << c.newest << " " << c.entries;
    if (c.sound) {
      EXPECT_EQ(header.lesson_count, c.count);
      EXPECT_EQ(ReadOpenFile(position_bin_file), before);
      std::fclose(position_bin_file);
      position_bin_file = nullptr;
      continue;
    }
    EXPECT_EQ(position_bin_file, nullptr) << c.count;
    // Only the bit of value 2 is cleared, 7 to 5; the other learning switches stay on.
    EXPECT_EQ(learning_flags, 5) << c.count;
    EXPECT_FALSE(StoreLessonEntry({1, 2}));
  }
}

TEST_F(PositionLearning, SeedingPutsEachLessonInItsBucketsFirstEntry) {
  ASSERT_NE(tt_table, nullptr);
  WipeHashTables();
  // The low halves are 0x89abcdef, 0x76543210 and 0x00000010. The last two first differ at bit 9,
  // so the index mask must reach that far for each lesson to have a bucket of its own, as the
  // `entry[0]` checks require.
  const uint64_t keys[] = {0x0123456789abcdefull, ~0x0123456789abcdefull, 0xfedcba9800000010ull};
  position_bin_file = MakeLessonFile(0, -1, 0);
  for (int i = 0; i < 3; i++)
    ASSERT_TRUE(StoreLessonEntry(FormLessonEntry(keys[i], -30 * i, 0x1234 + i, 55 * 60)));
  // Both values are the last that still seed: a target of 99 or a tenth move out of book, tried
  // further down, seeds nothing.
  ScopedValue target(move_time_target, 100);
  ScopedValue out_of_book(moves_since_book, 9);
  SeedHashFromPositionFile();
  for (int i = 0; i < 3; i++) {
    const TranspositionEntry& entry = tt_table[static_cast<uint32_t>(keys[i]) & tt_index_mask].entry[0];
    EXPECT_EQ(EntryValue(entry.score_word), -30 * i);
    EXPECT_EQ(EntryDepth(entry.score_word), 3300);
    EXPECT_EQ(EntryMove(entry.move_word), 0x1234u + i);
    EXPECT_EQ(EntryBound(entry.move_word), kBoundExact);
    EXPECT_EQ(EntryAge(entry.move_word), 0);
    // The locks hold the key halves XORed with the data words, so XORing again must give back the
    // key: the low half through the score word, the high half through the move word.
    EXPECT_EQ(entry.lock_lo ^ entry.score_word, static_cast<uint32_t>(keys[i]));
    EXPECT_EQ(entry.lock_hi ^ entry.move_word, static_cast<uint32_t>(keys[i] >> 32));
  }

  // Short games, from the tenth move out of book, with learning off, or without a
  // table (a failed allocation): nothing is seeded, and nothing breaks.
  WipeHashTables();
  const TranspositionEntry& first = tt_table[static_cast<uint32_t>(keys[0]) & tt_index_mask].entry[0];
  {
    ScopedValue fast(move_time_target, 99);
    SeedHashFromPositionFile();
  }
  {
    ScopedValue late(moves_since_book, 10);
    SeedHashFromPositionFile();
  }
  {
    ScopedValue off(learning_flags, 5);
    SeedHashFromPositionFile();
  }
  // A wiped entry gives 0 here, while a seeded one would give 0x89abcdef, so this one check covers
  // the three calls above.
  EXPECT_EQ(first.lock_lo ^ first.score_word, 0u);
  {
    // The pointer is back at the end of the block, before the wipe below needs the table.
    ScopedValue no_table(tt_table, static_cast<TranspositionBucket*>(nullptr));
    SeedHashFromPositionFile();
  }
  WipeHashTables();
}

TEST_F(PositionLearning, AFailedWriteLeavesBothFilesAsTheyWere) {
  ScopedValue keep_text(position_lrn_text_file);
  ScopedValue show(display_class_mask, kShowAlways);
  // 8 + 16 * 255 = 4088 bytes, the size of a ring with 255 lessons. One more entry would end at
  // 4104, so a limit of 4096 cuts it in half. In the third case the entry just fits, and the text,
  // 4038 bytes long, has 66 bytes left for its record.
  const long ring = kLessonHeaderBytes + kLessonEntryBytes * 255;
  // A file size limit stands in for a full disk: a write past it fails, and one across
  // it is cut short there (half an entry, half a record).
  const struct {
    const char* what;
    long text_size;  // position.lrn before the lesson
    long limit;
    const char* failed;
  } cases[] = {
      {"no byte of the entry fits", 9, ring, "position.bin"},
      {"half the entry fits", 9, ring + 8, "position.bin"},
      {"half the record fits", ring - 50, ring + 16, "position.lrn"},
  };
  // By default this signal ends the process when a write passes the size limit; ignored, the write
  // returns an error that the code can handle.
  const sighandler_t kept_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit kept;
  getrlimit(RLIMIT_FSIZE, &kept);
  for (const auto& c : cases) {
    position_bin_file = MakeLessonFile(255, 254, 255);
    position_lrn_text_file = std::tmpfile();
    // The first line takes 9 characters, so `text_size` must be at least 9; a smaller value would
    // turn into a huge unsigned length.
    const std::string text = "position\n" + std::string(c.text_size - 9, 'x');
    std::fputs(text.c_str(), position_lrn_text_file);
    const std::string ring_before = ReadOpenFile(position_bin_file);
    const LearnedPositionEntry entry = FormLessonEntry(0x0123456789abcdefull, -40, 0x1234, 55 * 60);

    rlimit small = kept;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = c.limit;
    setrlimit(RLIMIT_FSIZE, &small);
    testing::internal::CaptureStdout();
    const bool stored = StoreLesson(search_context, entry, -40, 0x1234, 55 * 60);
    const std::string out = testing::internal::GetCapturedStdout();
    setrlimit(RLIMIT_FSIZE, &kept);
    EXPECT_FALSE(stored) << c.what;
    EXPECT_EQ(out, std::string("ERROR.  writing position learning file [") + bookpath + "/" + c.failed +
                       "] failed: the lesson is not stored.\n")
        << c.what;
    // This matters most in the third case: the entry fits the ring completely, yet it must not
    // remain there, nor be counted in the header, when its text record fails.
    EXPECT_EQ(ReadOpenFile(position_bin_file), ring_before) << c.what;
    EXPECT_EQ(ReadOpenFile(position_lrn_text_file), text) << c.what;

    // With room again the lesson follows the old ones in both files.
    EXPECT_TRUE(StoreLesson(search_context, entry, -40, 0x1234, 55 * 60)) << c.what;
    LearnedPositionHeader header;
    ASSERT_TRUE(ReadLessonHeader(&header)) << c.what;
    EXPECT_EQ(header.lesson_count, 256) << c.what;
    EXPECT_EQ(header.newest_slot, 255) << c.what;
    const std::string ring_after = ReadOpenFile(position_bin_file);
    EXPECT_EQ(ring_after.size(), ring_before.size() + 16) << c.what;
    // The first 8 bytes are left out because the header rightly changes, from 255 and 254 to 256
    // and 255.
    EXPECT_EQ(ring_after.substr(8, ring_before.size() - 8), ring_before.substr(8)) << c.what;
    const std::string text_after = ReadOpenFile(position_lrn_text_file);
    EXPECT_EQ(text_after.substr(0, text.size()), text) << c.what;
    EXPECT_EQ(text_after.substr(text.size(), 8), "[White \"") << c.what;
    // The size test comes first because `substr` throws when its start lies beyond the end of the
    // string.
    EXPECT_TRUE(text_after.size() > text.size() + 2 && text_after.substr(text_after.size() - 2) == "}\n")
        << c.what;
    std::fclose(position_bin_file);
    std::fclose(position_lrn_text_file);
  }
  // The loop has closed the last file, so the global must not keep its handle for the fixture's
  // destructor to close again.
  position_bin_file = nullptr;
  // The signal's handling belongs to the whole process, so later tests would inherit it.
  signal(SIGXFSZ, kept_handler);
}

}  // namespace
