/*
 * Covers what happens to a game around the search: clock texts, the game record on disk, passing
 * the turn, replaying the record, resigning or offering a draw, and starting a new game. These
 * functions work on global state, above all wtm, game_move_number and game_record_file. The
 * fixtures therefore swap in temporary files and values and put the old ones back. The side to
 * move and the move number together name a slot in the record, and the pass and replay tests
 * depend on that link.
 */
#include "interface/game.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <utility>

#include "core/board.h"
#include "core/printer.h"
#include "interface/mainloop.h"
#include "interface/pgn.h"
#include "interface/startup.h"
#include "search/iterate.h"
#include "search/timecontrol.h"
#include "support/engine_fixture.h"
#include "support/test_support.h"

namespace {

TEST(ClockText, ParsesMinutesAndSeconds) {
  // Each colon multiplies what came before it by 60, so 2:0:0 is 2 * 60 * 60 = 7200. An empty text
  // or an empty part counts as 0.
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
  // The bad characters drop out and the digits around them join up: the text is read as 1:30,
  // which is 90. Two bad characters give two messages.
  EXPECT_EQ(ParseClockText("1x:3y0"), 90);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "illegal character in time, please re-enter\nillegal character in time, please re-enter\n");
}

TEST(ClockText, HugeTextsSaturateSoCallersCanScaleThem) {
  // The last text is 2 to the power of 32, which would wrap to 0 in 32 bits; the check for a
  // positive value catches that.
  const char* cases[] = {"99999999999999999999", "999999:99999999:9999", "4294967296"};
  for (const char* text : cases) {
    int value = ParseClockText(text);
    EXPECT_GT(value, 0) << text;
    // Minutes become hundredths of a second by a factor of 6000, so the value may be at most
    // 357913. The product is formed in 64 bits to keep the check itself from overflowing.
    EXPECT_LE(static_cast<long long>(value) * 6000, INT_MAX) << text;
  }
}

TEST(SignedByteSettings, AreClampedNotWrapped) {
  // A plain conversion to a signed byte would turn 200 into -56 and 128 into -128, changing the
  // sign of a setting.
  const std::pair<int, int> cases[] = {{0, 0},        {9, 9},   {127, 127},   {128, 127},     {200, 127},
                                       {100000, 127}, {-5, -5}, {-129, -128}, {-100000, -128}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(ClampToSignedByte(value), expected) << value;
}

// A game record in a temporary file for the duration of a test.
struct RecordFixture : EngineFixture {
  // The fixture owns the temporary file. TearDown closes it before this member's destructor puts
  // the former pointer back, so the process's own record stays open.
  ScopedValue<FILE*> keep_record{game_record_file, std::tmpfile()};
  ScopedValue<int> keep_side{wtm, 1};
  ScopedValue<int> keep_number{game_move_number, 1};
  void SetUp() override { start_fen[0] = '\0'; }
  void TearDown() override { std::fclose(game_record_file); }
  std::string FileText() {
    std::string text;
    // A stream open for both reading and writing needs a seek between a write and a read; this one
    // also starts the text at slot 0.
    std::fseek(game_record_file, 0, SEEK_SET);
    for (int c; (c = std::fgetc(game_record_file)) != EOF;) text += static_cast<char>(c);
    return text;
  }
};

TEST_F(RecordFixture, SlotsAreTenBytesAndReadBackAsWords) {
  WriteRecordSlot(0, "e4");
  // A slot is nine right-aligned characters and a line end, so slot 2 starts at byte 20. It is
  // written before slot 1 to show that the order of writes does not matter.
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
  // Past the last slot the read fails and also empties the word, so an old move cannot be taken
  // for a new one.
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
  // White's move n is in slot 2 * (n - 1) and Black's in the one after it: Black at move 3 gives 2
  // * 2 + 1 = 5.
  ToggleSideToMove();
  EXPECT_EQ(wtm, 1);
  EXPECT_EQ(game_move_number, 4);
  char word[16];
  ASSERT_TRUE(ReadRecordSlot(5, word, sizeof word));
  EXPECT_STREQ(word, "pass");
  // White is to move at move 4, and slot 5 just before it holds a pass, so the side and the number
  // go back to Black at move 3.
  ToggleSideToMove();
  EXPECT_EQ(wtm, 0);
  EXPECT_EQ(game_move_number, 3);
}

TEST_F(RecordFixture, ReplayStopsAtTheCurrentMove) {
  // Slots beyond the current move hold a line that was taken back.
  const char* slots[] = {"e4", "e5", "Nf3", "Nc6", "Bb5"};
  for (int i = 0; i < 5; i++) WriteRecordSlot(i, slots[i]);
  struct Row {
    int side, move_number;
    int square, piece;  // a square that tells how far the replay went
  };
  // White to move at move 2 means two slots are played: Black's pawn stands on e5 and the knight
  // is still on g1. With Black to move at move 2 the third slot counts too, so the knight is on
  // f3. At move 1 with White to move nothing is played.
  const Row rows[] = {{1, 2, E5, -kPawn},   {1, 2, G1, kKnight}, {0, 2, F3, kKnight}, {0, 2, B8, -kKnight},
                      {1, 3, C6, -kKnight}, {1, 3, F1, kBishop}, {1, 1, E2, kPawn}};
  for (const Row& row : rows) {
    // The two globals are the stopping point, so they must be set before the call, and they must
    // hold the same values after it.
    wtm = row.side;
    game_move_number = row.move_number;
    ReplayGameRecord();
    EXPECT_EQ(wtm, row.side);
    EXPECT_EQ(game_move_number, row.move_number);
    EXPECT_EQ(search_context->current_board.board[row.square], row.piece)
        << row.side << " " << row.move_number;
  }
  // The board is shared with other tests and would otherwise keep the last replayed position.
  SetUpStartPosition(&search_context->ply_state[0]);
}
}  // namespace

namespace {

// The resignation and draw-offer state, saved and restored around each test.
struct VerdictFixture : EngineFixture {
  ScopedValue<int> keep_increment{time_increment, 0};
  ScopedValue<int> keep_opponent{opponent_time_left, 180000};
  ScopedValue<int> keep_side{engine_side, 1};
  ScopedValue<int> keep_moves{moves_since_book, 0};
  // The threshold is in pawns and scores are in hundredths, so 9 counts a score below -900: -901
  // counts and -900 does not. With resign_count at 3 the third such search in a row resigns.
  ScopedValue<int8_t> keep_threshold{resign_threshold, 9};
  ScopedValue<int8_t> keep_count{resign_count, 3};
  ScopedValue<int8_t> keep_draw_count{draw_count};
  void SetUp() override {
    start_fen[0] = '\0';
    SetUpStartPosition(&search_context->ply_state[0]);
    // The counters carry over from one call to the next by design, so a test has to begin with
    // both at zero.
    resign_counter = 0;
    draw_counter = 0;
    side_draw_score[0] = side_draw_score[1] = 0;
  }
  void TearDown() override {
    resign_counter = 0;
    draw_counter = 0;
    game_is_over = 0;
  }
  std::string Decide(int score) {
    testing::internal::CaptureStdout();
    DecideDrawOfferOrResign(search_context, score);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(VerdictFixture, ResignsAfterTheCountOfLostSearches) {
  struct Row {
    int score;
    int counter_after;
  };
  // A near mate counts, a distant mate and a fair score clear the count.
  const Row rows[] = {{-1000, 1}, {-32760, 2}, {-32600, 0}, {-901, 1}, {-900, 0}, {-5000, 1}, {-5000, 2}};
  for (const Row& row : rows) {
    EXPECT_EQ(Decide(row.score), "") << row.score;
    EXPECT_EQ(resign_counter, row.counter_after) << row.score;
  }
  std::string out = Decide(-5000);
  EXPECT_NE(out.find("0-1 {White resigns}\n"), std::string::npos) << out;
  EXPECT_STREQ(pgn_tags.pgn_tag_result, "0-1");
  EXPECT_EQ(game_is_over, 1);
}

TEST_F(VerdictFixture, BlackResignsWithTheOtherResult) {
  // The score is seen from the engine's side, so a negative score with Black gives the win to
  // White.
  engine_side = 0;
  resign_count = 1;
  std::string out = Decide(-2000);
  EXPECT_NE(out.find("1-0 {Black resigns}\n"), std::string::npos) << out;
  EXPECT_STREQ(pgn_tags.pgn_tag_result, "1-0");
}

TEST_F(VerdictFixture, NoVerdictWhenTheOpponentsClockCannotMatter) {
  resign_count = 1;
  opponent_time_left = 2999;
  // Too little clock and too small an increment together block the verdict and leave the counter
  // alone. One step more increment is enough, even with the same clock.
  time_increment = 200;
  EXPECT_EQ(Decide(-5000), "");
  EXPECT_EQ(resign_counter, 0);
  time_increment = 201;
  EXPECT_NE(Decide(-5000).find("resigns"), std::string::npos);
}

TEST_F(VerdictFixture, ZeroThresholdNeverResigns) {
  resign_threshold = 0;
  // A count of 1 would resign at the first lost score, so the threshold of 0 must be what prevents
  // it.
  resign_count = 1;
  EXPECT_EQ(Decide(-32760), "");
}

TEST_F(VerdictFixture, OffersADrawAfterTheCountOfDrawishSearches) {
  // With the draw score at 0, scores of 1 and -1 count as drawish and 50 clears the series. The
  // second in a row makes the offer and starts the count again.
  draw_count = 2;
  moves_since_book = 4;
  EXPECT_EQ(Decide(1), "");
  EXPECT_EQ(draw_counter, 1);
  EXPECT_EQ(Decide(50), "");
  EXPECT_EQ(draw_counter, 0);
  EXPECT_EQ(Decide(-1), "");
  EXPECT_NE(Decide(0).find("\nI offer a draw.\n\n"), std::string::npos);
  EXPECT_EQ(draw_counter, 0);
  // Four moves since the book were enough above; with three the score is not even counted.
  moves_since_book = 3;
  EXPECT_EQ(Decide(0), "");
  EXPECT_EQ(draw_counter, 0);
}

}  // namespace

namespace {

// A new game in a log directory of its own, with the files and settings put back afterwards.
struct NewGameFixture : EngineFixture {
  // The test's own files only: a new game must not close the process's.
  ScopedValue<FILE*> keep_log{log_stream, nullptr};
  ScopedValue<FILE*> keep_record{game_record_file, nullptr};
  ScopedValue<int> keep_number{log_number};
  char saved_logpath[kPathSize] = "";
  std::string dir;
  void SetUp() override {
    // SetPathSetting overwrites logpath, so its text must be copied first; a saved pointer would
    // see the new directory.
    std::snprintf(saved_logpath, sizeof saved_logpath, "%s", logpath);
    game_has_moves = 0;
    dir = MakeTempDir();
    SetPathSetting(logpath, dir.c_str());
  }
  void TearDown() override {
    // Either stream can be null, as the settings test opens neither. Both are closed here, before
    // the ScopedValue members put the former pointers back.
    if (log_stream) std::fclose(log_stream);
    if (game_record_file) std::fclose(game_record_file);
    SetPathSetting(logpath, saved_logpath);
    game_has_moves = 0;
  }
  void OpenPair(int number) {
    char name[64];
    log_number = number;
    std::snprintf(name, sizeof name, "/log.%03d", number);
    log_stream = std::fopen((dir + name).c_str(), "w+");
    std::snprintf(name, sizeof name, "/game.%03d", number);
    game_record_file = std::fopen((dir + name).c_str(), "w+");
    // One recorded move makes the finished file recognisable, so a test can see whether a new game
    // has overwritten it.
    WriteRecordSlot(0, "e4");
  }
  bool Exists(const char* name) { return access((dir + name).c_str(), F_OK) == 0; }
};

TEST_F(NewGameFixture, GameWithMovesOpensTheNextPair) {
  OpenPair(7);
  game_has_moves = 1;
  BeginNextGame(0);
  EXPECT_EQ(log_number, 8);
  EXPECT_TRUE(Exists("/log.008"));
  EXPECT_TRUE(Exists("/game.008"));
  // The move can be read back from disk at this point, so the old record was written out when the
  // new pair was opened.
  EXPECT_EQ(ReadFileText(dir + "/game.007"), "       e4\n");
  EXPECT_EQ(game_has_moves, 0);
  // A game without moves keeps its pair.
  BeginNextGame(0);
  EXPECT_EQ(log_number, 8);
  EXPECT_FALSE(Exists("/log.009"));
}

TEST_F(NewGameFixture, TheLastNumberKeepsTheFinishedFiles) {
  OpenPair(kLastLogNumber);
  game_has_moves = 1;
  testing::internal::CaptureStdout();
  BeginNextGame(0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("WARNING"), std::string::npos) << out;
  EXPECT_EQ(log_number, kLastLogNumber);
  // No number follows 300, so the new game gets a warning and a record stream elsewhere. The d4
  // written below must not reach the finished game.300.
  EXPECT_EQ(ReadFileText(dir + "/game.300"), "       e4\n");
  ASSERT_NE(game_record_file, nullptr);
  WriteRecordSlot(0, "d4");
  EXPECT_EQ(ReadFileText(dir + "/game.300"), "       e4\n");
}

TEST_F(NewGameFixture, RestoresThePerGameSettingsAndTheGameState) {
  int8_t saved_threshold = resign_threshold;
  int saved_accept = accept_draw_offers;
  // This call comes before the settings are changed, so the later call with 0 has the original
  // values to go back to.
  BeginNextGame(1);
  resign_threshold = 2;
  accept_draw_offers = !saved_accept;
  wtm = 0;
  game_move_number = 12;
  force_mode = 1;
  // The values set from here on are unlike those of a fresh game, so a field that the new game
  // forgets to reset shows up below.
  engine_time_left = opponent_time_left = 5;
  moves_to_control = 3;
  std::snprintf(start_fen, sizeof start_fen, "%s", "4k3/8/8/8/8/8/8/4K3 w");
  SetPgnResult("1-0");
  BeginNextGame(0);
  EXPECT_STREQ(pgn_tags.pgn_tag_result, "*");
  EXPECT_EQ(resign_threshold, saved_threshold);
  EXPECT_EQ(accept_draw_offers, saved_accept);
  EXPECT_EQ(wtm, 1);
  EXPECT_EQ(game_move_number, 1);
  EXPECT_EQ(force_mode, 0);
  EXPECT_EQ(engine_time_left, control_time);
  EXPECT_EQ(opponent_time_left, control_time);
  EXPECT_EQ(moves_to_control, control_moves);
  EXPECT_STREQ(start_fen, "");
  EXPECT_EQ(search_context->current_board.board[E1], kKing);
  EXPECT_EQ(search_context->current_board.board[D1], kQueen);
}

}  // namespace
