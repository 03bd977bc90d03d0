#include "interface/game.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <utility>

#include "core/board.h"
#include "support/test_support.h"

namespace {

TEST(ClockText, ParsesMinutesAndSeconds) {
  const std::pair<const char*, int> cases[] = {
      {"1:30", 90}, {"90", 90}, {"2:0:0", 7200}, {"0:30", 30}, {"", 0}, {"5", 5}, {":5", 5},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseClockText(text), expected) << text;
}

TEST(ClockText, ReportsEachIllegalCharacterAndSkipsIt) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(ParseClockText("9a"), 9);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "illegal character in time, please re-enter\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(ParseClockText("1x:3y0"), 90);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "illegal character in time, please re-enter\nillegal character in time, please re-enter\n");
}

TEST(ClockText, HugeTextsSaturateSoCallersCanScaleThem) {
  const char* cases[] = {"99999999999999999999", "999999:99999999:9999", "4294967296"};
  for (const char* text : cases) {
    int value = ParseClockText(text);
    EXPECT_GT(value, 0) << text;
    EXPECT_LE(static_cast<long long>(value) * 6000, INT_MAX) << text;
  }
}

TEST(SignedByteSettings, AreClampedNotWrapped) {
  const std::pair<int, int> cases[] = {{0, 0}, {9, 9}, {127, 127}, {128, 127}, {200, 127},
                                       {100000, 127}, {-5, -5}, {-129, -128}, {-100000, -128}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(ClampToSignedByte(value), expected) << value;
}

// A game record in a temporary file for the duration of a test.
struct RecordFixture : testing::Test {
  FILE* saved = nullptr;
  void SetUp() override {
    EnsureEngineInitialised();
    saved = game_record_file;
    game_record_file = std::tmpfile();
    wtm = 1;
    game_move_number = 1;
  }
  void TearDown() override {
    std::fclose(game_record_file);
    game_record_file = saved;
    wtm = 1;
    game_move_number = 1;
  }
  std::string FileText() {
    std::string text;
    std::fseek(game_record_file, 0, SEEK_SET);
    for (int c; (c = std::fgetc(game_record_file)) != EOF;) text += static_cast<char>(c);
    return text;
  }
};

TEST_F(RecordFixture, SlotsAreTenBytesAndReadBackAsWords) {
  WriteRecordSlot(0, "e4");
  WriteRecordSlot(2, "Nf3");
  WriteRecordSlot(1, "e5");
  char word[16];
  // a read right after a write must see what was written
  ASSERT_TRUE(ReadRecordSlot(1, word, sizeof word));
  EXPECT_STREQ(word, "e5");
  WriteRecordSlot(1, "c5");
  ASSERT_TRUE(ReadRecordSlot(1, word, sizeof word));
  EXPECT_STREQ(word, "c5");
  EXPECT_EQ(FileText(), "       e4\n       c5\n      Nf3\n");
  EXPECT_FALSE(ReadRecordSlot(3, word, sizeof word));
  EXPECT_STREQ(word, "");
}

TEST_F(RecordFixture, PassingTheTurnAndTakingThePassBack) {
  // White passes at move 1: "pass" in slot 0, Black to move at move 1.
  ToggleSideToMove();
  EXPECT_EQ(wtm, 0);
  EXPECT_EQ(game_move_number, 1);
  EXPECT_EQ(FileText(), "     pass\n");
  // Black passes back: the pass just before is taken back instead.
  ToggleSideToMove();
  EXPECT_EQ(wtm, 1);
  EXPECT_EQ(game_move_number, 1);
  // Black to move at move 3 passes: "pass" in slot 5, White to move at move 4.
  wtm = 0;
  game_move_number = 3;
  ToggleSideToMove();
  EXPECT_EQ(wtm, 1);
  EXPECT_EQ(game_move_number, 4);
  char word[16];
  ASSERT_TRUE(ReadRecordSlot(5, word, sizeof word));
  EXPECT_STREQ(word, "pass");
  ToggleSideToMove();
  EXPECT_EQ(wtm, 0);
  EXPECT_EQ(game_move_number, 3);
}

}  // namespace
