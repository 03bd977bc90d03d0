// The "book" options with their replies and settings, the annotation marks, and the
// record word of a merged key.
#include "book/bookbuild.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "book/bookchoice.h"
#include "book/bookfile.h"
#include "book/bookmerge.h"
#include "core/context.h"
#include "core/words.h"
#include "support/scoped_value.h"
#include "support/test_support.h"

namespace {

// Runs the book command on the words of `line` (split at blanks); answers its output.
std::string RunBookLine(const char* line) {
  // Word buffers are static, so each call overwrites the words of the one before; only the
  // returned string outlives the call. A tab or a semicolon ends a word just as a blank does.
  static char buffers[kMaxWords][kWordSize];
  char* words[kMaxWords];
  for (int i = 0; i < kMaxWords; i++) words[i] = buffers[i];
  int count = SplitIntoWords(line, words, " \t;");
  testing::internal::CaptureStdout();
  RunBookCommand(search_context, count, words);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(AnnotationMarks, ScanLeftToRightWithDoubledMarksCountingOnce) {
  struct Case {
    const char* text;
    int marks;
  } const cases[] = {
      {"??", 0x01}, {"?", 0x02},   {"=", 0x04},    {"!", 0x08}, {"!!", 0x10}, {"?!", 0x0A},
      {"!?", 0x0A}, {"???", 0x03}, {"x!y=", 0x0C}, {"", 0},     {"abc", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseAnnotationMarks(c.text), c.marks) << c.text;
}

// The count lives in the low 24 bits, whose largest value is 16777215 (0xFFFFFF). A count of
// 16777221 would carry into bit 24, a status bit, so it is held at 0xFFFFFF. With the last
// argument true the count is ignored and the word comes back unchanged.
TEST(BookRecordCount, SaturatesBelowTheStatusBits) {
  EXPECT_EQ(PackBookFlagsAndCount(0x80000000u, 7, false), 0x80000007u);
  EXPECT_EQ(PackBookFlagsAndCount(0x80000000u, 16777215, false), 0x80FFFFFFu);
  EXPECT_EQ(PackBookFlagsAndCount(0x80000000u, 16777216 + 5, false), 0x80FFFFFFu);
  EXPECT_EQ(PackBookFlagsAndCount(0x8000000Fu, 16777216 + 5, true), 0x8000000Fu)
      << "a starter book keeps its weight";
}

TEST(BookCommand, OptionsSetTheBookSettingsWithTheirReplies) {
  EnsureEngineInitialised();
  // The commands below write global settings that other tests in the process read too, hence the
  // scoped keepers.
  ScopedValue keep_accept(book_mark_accept), keep_reject(book_mark_reject), keep_random(book_pick_random);
  ScopedValue keep_trigger(book_trigger_count), keep_width(book_width);
  const std::string usage = "usage:  book [option] [filename] [maxply] [minplay]\n";
  struct Case {
    const char* line;
    const char* reply;
  } const cases[] = {
      {"book", usage.c_str()},
      {"book foo", usage.c_str()},
      {"book o", usage.c_str()},
      {"book random 0", "play best book line after search.\n"},
      {"book random 1", "choose from book moves randomly (using weights.)\n"},
      {"book random 2", "valid options are 0-1.\n"},
      {"book random", "usage:  book random <n>\n"},
      {"book trigger 7", "search book moves if the most popular was not played\nat least 7 times.\n"},
      {"book trigger", "usage:  book trigger <n>\n"},
      {"book width 3", "choose from 3 best moves.\n"},
      {"book width -2", "choose from 0 best moves.\n"},
      {"book width", "usage:  book width <n>\n"},
      {"book mask accept", "usage:  book mask accept|reject value\n"},
      {"book mask accept !!", ""},
      {"book mask reject ?", ""},
      {"book mask other ?", ""},
  };
  // The rows run in order on the same globals, so the checks after the loop see what the last
  // effective row left: "book random" without a number does not disturb the 2 stored before it,
  // and width -2 replaces 3 and is raised to 0.
  for (const Case& c : cases) EXPECT_EQ(RunBookLine(c.line), c.reply) << c.line;
  EXPECT_EQ(book_pick_random, 2) << "stored all the same";
  EXPECT_EQ(book_trigger_count, 7);
  EXPECT_EQ(book_width, 0);
  EXPECT_EQ(book_mark_accept, 0x10);
  EXPECT_EQ(book_mark_reject, 0x02);
  // A new accept mask replaces the old one: 0x10 is gone and 0x0A stands alone. Its bit 0x02 was
  // the whole reject mask, which therefore drops to 0.
  EXPECT_EQ(RunBookLine("book mask accept ?!"), "");
  EXPECT_EQ(book_mark_accept, 0x0A);
  EXPECT_EQ(book_mark_reject, 0x00) << "the accepted bits leave the reject mask";
}

TEST(BookCommand, OffAndOnCloseAndReopenTheBooks) {
  EnsureEngineInitialised();
  ScopedValue keep_main(book_bin_file), keep_starter(books_bin_file), keep_active(active_starter_book),
      keep_computer(bookc_bin_file);
  const std::string dir = bookpath;
  EXPECT_EQ(RunBookLine("book off"), "book file disabled.\n");
  EXPECT_EQ(book_bin_file, nullptr);
  EXPECT_EQ(active_starter_book, nullptr);
  EXPECT_EQ(RunBookLine("book on"), "unable to open book file [" + dir + "/book.bin].\nbook is disabled\n" +
                                        "unable to open book file [" + dir + "/books.bin].\n")
      << "a failure is reported, never \"enabled\"";
  // The smallest book used here: 131072 index bytes of 0xFF (no slot has a cluster), a count word
  // of 0, 20 filler bytes and the version word in the last four bytes. The explicit length 4 is
  // needed because the version bytes begin with zeros, which would end a C string.
  std::string book(131100, '\xff');
  book.replace(131096, 4, std::string("\x00\x00\x1e\x00", 4));
  book.replace(131072, 4, std::string(4, '\0'));
  WriteFileText(dir + "/book.bin", book);
  WriteFileText(dir + "/books.bin", book);
  EXPECT_EQ(RunBookLine("book on"), "book file enabled.\n");
  EXPECT_NE(book_bin_file, nullptr);
  EXPECT_NE(active_starter_book, nullptr);
  // An unchanged handle, together with the empty reply, shows that the second "on" did not reopen
  // the file.
  FILE* opened = book_bin_file;
  EXPECT_EQ(RunBookLine("book on"), "") << "an open book stays as it is";
  EXPECT_EQ(book_bin_file, opened);
  // The books are closed before their files are removed, and removing them lets a later test in
  // this directory start without books.
  RunBookLine("book off");
  std::remove((dir + "/book.bin").c_str());
  std::remove((dir + "/books.bin").c_str());
}
