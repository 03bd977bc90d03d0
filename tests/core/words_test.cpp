/*
 * Checks that text is split into word buffers the caller supplies, within limits on word length
 * and count, and that abbreviations match as prefixes.
 */
#include "core/words.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Words {
  char storage[kMaxWords][kWordSize];
  char* words[kMaxWords];
  Words() {
    // These pointers refer to this object's own rows, so a copy would still point into the
    // original.
    for (int i = 0; i < kMaxWords; i++) words[i] = storage[i];
  }
};

}  // namespace

TEST(Words, SplitsAtRunsOfDelimiters) {
  Words w;
  EXPECT_EQ(SplitIntoWords("  sd  5;;st=3\t", w.words, " \t;="), 4);
  EXPECT_STREQ(w.words[0], "sd");
  EXPECT_STREQ(w.words[1], "5");
  EXPECT_STREQ(w.words[2], "st");
  EXPECT_STREQ(w.words[3], "3");
  // The storage starts uninitialised, so the splitter itself must write this empty string after
  // the last word.
  EXPECT_STREQ(w.words[4], "");
  EXPECT_EQ(SplitIntoWords("", w.words, " "), 0);
  EXPECT_STREQ(w.words[0], "");
  EXPECT_EQ(SplitIntoWords("rnbqkbnr/pppppppp/8 w", w.words, " \t;="), 2);
  EXPECT_EQ(SplitIntoWords("a/b c", w.words, " \t;=/"), 3);
}

TEST(Words, LongInputIsCutNotOverflowed) {
  Words w;
  std::string long_word(300, 'x');
  EXPECT_EQ(SplitIntoWords(long_word.c_str(), w.words, " "), 1);
  // The other 173 characters are dropped, not carried into a second word.
  EXPECT_EQ(std::string(w.words[0]), std::string(127, 'x'));
  std::string many;
  for (int i = 0; i < 300; i++) many += "a ";
  EXPECT_EQ(SplitIntoWords(many.c_str(), w.words, " "), 256);  // at most 256 words
}

TEST(Words, Abbreviations) {
  EXPECT_EQ(IsCommandAbbreviation("accepted", "a"), 1);
  EXPECT_EQ(IsCommandAbbreviation("accepted", ""), 1);
  EXPECT_EQ(IsCommandAbbreviation("accepted", "accepted"), 1);
  EXPECT_EQ(IsCommandAbbreviation("accepted", "acceptedx"), 0);
  // Sharing the first letter is not enough: x differs from the e in reset.
  EXPECT_EQ(IsCommandAbbreviation("reset", "rx"), 0);
  EXPECT_EQ(CountCharOccurrences("a/b/c", '/'), 2);
}
