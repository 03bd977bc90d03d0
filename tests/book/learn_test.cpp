// Book and result learning: the trend rule and the learned value's arithmetic, and
// LearnBook on small books with a scratch game record: the shares of the line's book
// moves, the line cut at the current half-move, a line without a choice, the files it
// needs, and the game position left as it was.
#include "book/learn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "book/bookfile.h"
#include "book/bookmerge.h"
#include "core/board.h"
#include "core/context.h"
#include "core/game_record.h"
#include "core/game_state.h"
#include "core/makemove.h"
#include "core/notation.h"
#include "core/printer.h"
#include "core/settings.h"
#include "support/engine_fixture.h"
#include "support/test_book.h"
#include "support/test_positions.h"

namespace {

TEST(LearnedValue, FollowsTheTrendTheDepthAndTheRatings) {
  const int falling[] = {0, 10, 5, -20, -60, -90, -120, -150, -150, -200, -240};
  const int rising[] = {0, -50, -20, 0, 30, 80};
  const int level[] = {0, 40, 40, 40};
  const int high[] = {0, 100, 800};
  const int low[] = {0, 10, -700};
  const int nines[] = {0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  const int depths[] = {0, 5, 7, 6, 25, 25};
  const int high_depths[] = {0, 3, 25};
  const int low_depths[] = {0, 3, 1};
  const struct {
    const int* scores;
    const int* depths;
    int m, depth;
    int64_t rating_difference;
    int engine_side;
    int trend_value, trend_depth, learned;
  } cases[] = {
      {falling, nines, 10, 0, 0, 1, -240, 9, -216},        // fell: the lowest, against an equal opponent
      {falling, nines, 10, 0, 0, 0, -240, 9, 216},         // the engine played Black: White's view
      {rising, depths, 5, 0, 0, 1, 80, 25, 38},            // rose: the highest (80 x 19 x 0.025)
      {level, depths, 3, 0, 0, 1, 40, 7, 7},               // level: that score, its deepest search
      {level, depths, 3, 12, 0, 1, 40, 12, 12},            // the depth argument counts too
      {high, high_depths, 2, 0, 0, 1, 800, 25, 285},       // 800 at depth 25 counts as 600 at 19
      {high, high_depths, 2, 0, 1000, 1, 800, 25, 0},      // much stronger: a good line weighs 0.0
      {low, low_depths, 2, 0, 1000, 1, -700, 1, -210},     // ...a bad one 0.35 (-210 in floats, not -209)
      {high, high_depths, 2, 0, -1000, 1, 800, 25, 2850},  // much weaker: a good line weighs 0.25
      {low, low_depths, 2, 19, -1000, 1, -700, 19, -71},   // ...a bad one 0.00625
      {low, low_depths, 2, 0, 5000, 1, -700, 1, -210},     // the class stops at 5
      {low, low_depths, 2, 0, -199, 1, -700, 1, -60},      // -199 / 200 is class 0
      {low, low_depths, 2, 0, -200, 1, -700, 1, -45},      // class -1: 600 x 1 x 0.075
  };
  for (const auto& c : cases) {
    const LearningTrend trend = ComputeLearningTrend(c.scores, c.depths, c.m, c.depth);
    EXPECT_EQ(trend.value, c.trend_value) << c.learned;
    EXPECT_EQ(trend.depth, c.trend_depth) << c.learned;
    EXPECT_EQ(ComputeLearnedValue(trend, c.rating_difference, c.engine_side), c.learned)
        << c.trend_value << " " << c.rating_difference;
  }
}

float LearnedValueOf(const std::string& line) { return LearnedValueOf(book_bin_file, line); }

// The text after the three tag lines of every book.lrn record.
std::string RecordLines(const std::string& lrn) {
  std::string lines;
  for (const std::string& line : SplitLines(lrn))
    if (line.rfind("[", 0) != 0) lines += line + "\n";
  return lines;
}

struct BookLearning : EngineFixture {
  ScopedValue<FILE*> book{book_bin_file};
  ScopedValue<FILE*> lrn{book_lrn_text_file, std::tmpfile()};
  ScopedValue<FILE*> record{game_record_file, std::tmpfile()};
  ScopedValue<int> flags{learning_flags, 7};
  ScopedValue<int> out_of_book{moves_since_book, 2};
  ScopedValue<int> own{own_rating, 2500};
  ScopedValue<int> opponent{opponent_rating, 2300};
  ScopedValue<int> side{wtm};
  ScopedValue<int> number{game_move_number};
  ScopedValue<int> quiet{display_class_mask, 0};
  ~BookLearning() override {
    for (FILE* file : {book_bin_file, book_lrn_text_file, game_record_file})
      if (file) std::fclose(file);
  }
  // Writes the record's slots and sets the game at half-move `current`.
  void PlayRecord(const std::vector<const char*>& moves, int current) {
    for (size_t i = 0; i < moves.size(); i++) WriteRecordSlot(static_cast<int>(i), moves[i]);
    game_move_number = current / 2 + 1;
    wtm = current % 2 == 0;
  }
};

TEST_F(BookLearning, TheLineUpToTheCurrentMoveTakesItsShares) {
  book_bin_file = WriteLineBook({"e4 e5 Nf3", "e4 c5", "d4 d5"});
  // Nf3 was taken back: its slot still holds it, but it is no part of the game.
  PlayRecord({"e4", "e5", "Nf3", "Nc6"}, 2);
  const int scores[] = {0, 20, 10};
  std::memcpy(early_search_scores, scores, sizeof scores);
  const int depths[] = {0, 6, 7};
  std::memcpy(early_search_depths, depths, sizeof depths);
  LearnBook(search_context, 1, 300, 0, 1, kLearnFromResult);
  // Two choices: the first move takes half, the move at the last choice all of it.
  EXPECT_EQ(LearnedValueOf("e4"), 1.5f);
  EXPECT_EQ(LearnedValueOf("e4 e5"), 3.0f);
  EXPECT_EQ(LearnedValueOf("e4 e5 Nf3"), 0.0f);
  EXPECT_EQ(LearnedValueOf("e4 c5"), 0.0f);
  EXPECT_EQ(LearnedValueOf("d4"), 0.0f);
  EXPECT_EQ(learning_flags, 3);
  EXPECT_EQ(RecordLines(ReadOpenFile(book_lrn_text_file)), " e4 e5 {300 7 200}\n");

  // The second event of the line moves each value halfway to its share.
  learning_flags = 7;
  LearnBook(search_context, 1, -300, 0, 1, kLearnFromResult);
  EXPECT_EQ(LearnedValueOf("e4"), 0.0f);
  EXPECT_EQ(LearnedValueOf("e4 e5"), 0.0f);
}

TEST_F(BookLearning, TheEleventhSearchOutOfBookLearnsFromTheTenBefore) {
  book_bin_file = WriteLineBook({"e4 e5", "d4 d5"});
  PlayRecord({"e4", "e5"}, 2);
  ScopedValue equal(opponent_rating, 2500);
  ScopedValue white(engine_side, 1);
  const int scores[] = {10, 5, -20, -60, -90, -120, -150, -150, -200, -240, 999, 999};
  for (int n = 1; n <= 12; n++) {
    moves_since_book = n;
    LearnBook(search_context, 1, scores[n - 1], 9, 0, kLearnFromSearch);
    if (n <= 10) {
      EXPECT_EQ(ReadOpenFile(book_lrn_text_file), "") << n;
    }
  }
  EXPECT_EQ(learning_flags, 6);
  EXPECT_EQ(LearnedValueOf("e4"), -2.16f);
  EXPECT_EQ(LearnedValueOf("e4 e5"), -2.16f);
  EXPECT_EQ(RecordLines(ReadOpenFile(book_lrn_text_file)), " e4 e5 {-216 9 0}\n");
}

TEST_F(BookLearning, ARejectedMoveOffersNoChoiceAndMovesBeforeTheFirstChoiceKeepTheirValue) {
  book_bin_file = WriteLineBook({"e4 e5 Nf3 Nc6", "e4 c5", "d4 d5"}, {{"d4", -1.0f}});
  PlayRecord({"e4", "e5", "Nf3", "Nc6", "Bb5"}, 5);
  LearnBook(search_context, 0, -300, 0, 1, kLearnFromResult);
  EXPECT_EQ(LearnedValueOf("e4"), 0.0f);
  EXPECT_EQ(LearnedValueOf("e4 e5"), -3.0f);
  EXPECT_EQ(LearnedValueOf("e4 e5 Nf3"), -3.0f);
  EXPECT_EQ(LearnedValueOf("e4 e5 Nf3 Nc6"), -3.0f);
  EXPECT_EQ(LearnedValueOf("d4"), -1.0f);
  // The record holds the moves up to the last book position, Nc6.
  EXPECT_EQ(RecordLines(ReadOpenFile(book_lrn_text_file)).substr(0, 16), " e4 e5 Nf3 Nc6 {");
}

TEST_F(BookLearning, ALineWithoutAChoiceChangesNoRecordButIsRecorded) {
  book_bin_file = WriteLineBook({"e4 e5"});
  PlayRecord({"e4", "e5", "Nf3"}, 3);
  const std::string before = ReadOpenFile(book_bin_file);
  LearnBook(search_context, 0, 300, 0, 1, kLearnFromResult);
  EXPECT_EQ(ReadOpenFile(book_bin_file), before);
  EXPECT_EQ(RecordLines(ReadOpenFile(book_lrn_text_file)).substr(0, 8), " e4 e5 {");
}

TEST_F(BookLearning, TheGamePositionStaysAsItWas) {
  book_bin_file = WriteLineBook({"e4 e5 Nf3", "e4 c5", "d4 d5"});
  PlayRecord({"e4", "e5", "Nf3"}, 3);
  // Not the record's position: what learning found is what it leaves.
  const int side_to_move = SetTestPosition("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
  wtm = side_to_move;
  SearchContext* ctx = search_context;
  const BoardState board = ctx->current_board;
  const PlyState state = ctx->ply_state[0];
  const int top = ctx->seen_keys_top;
  LearnBook(ctx, 1, 300, 0, 1, kLearnFromResult);
  EXPECT_EQ(std::memcmp(&ctx->current_board, &board, sizeof board), 0);
  EXPECT_EQ(std::memcmp(&ctx->ply_state[0], &state, sizeof state), 0);
  EXPECT_EQ(ctx->seen_keys_top, top);
  EXPECT_EQ(wtm, side_to_move);
  EXPECT_EQ(LearnedValueOf("e4 e5"), 3.0f);
}

TEST_F(BookLearning, NothingIsLearnedWithoutItsFilesOrBeforeTwoSearches) {
  PlayRecord({"e4", "e5"}, 2);
  const struct {
    bool read_only, no_lrn;
    int moves_out_of_book, kind, flags;
  } cases[] = {
      {true, false, 2, kLearnFromResult, 7},   // the book cannot be written
      {false, true, 2, kLearnFromResult, 7},   // no book.lrn ("learn 7" after it failed to open)
      {false, false, 1, kLearnFromResult, 7},  // one search out of book: the switch goes, nothing else
      {false, false, 0, kLearnNow, 7},         // still in book
      {false, false, 2, kLearnNow, 6},         // book learning off
      {false, false, 2, kLearnFromResult, 3},  // result learning off
      {false, false, 5, kLearnFromSearch, 7},  // a search out of book is only kept
  };
  for (const auto& c : cases) {
    FILE* written = WriteLineBook({"e4 e5", "d4 d5", "e4 c5"});
    const std::string before = ReadOpenFile(written);
    if (c.read_only) {
      const std::string path = MakeTempDir() + "/book.bin";
      WriteFileText(path, before);
      std::fclose(written);
      written = std::fopen(path.c_str(), "rb");
    }
    book_bin_file = written;
    FILE* lrn_file = book_lrn_text_file;
    if (c.no_lrn) book_lrn_text_file = nullptr;
    learning_flags = c.flags;
    moves_since_book = c.moves_out_of_book;
    LearnBook(search_context, 1, 300, 4, 1, c.kind);
    EXPECT_EQ(ReadOpenFile(book_bin_file), before) << c.moves_out_of_book << " " << c.kind;
    book_lrn_text_file = lrn_file;
    EXPECT_EQ(ReadOpenFile(book_lrn_text_file), "") << c.moves_out_of_book << " " << c.kind;
    const bool ran = !c.read_only && !c.no_lrn && c.moves_out_of_book == 1;
    EXPECT_EQ(learning_flags, ran ? 3 : c.flags) << c.moves_out_of_book;
    std::fclose(book_bin_file);
    book_bin_file = nullptr;
  }
  EXPECT_EQ(early_search_scores[5], 300);
  EXPECT_EQ(early_search_depths[5], 4);
}

TEST_F(BookLearning, AStoredValueTakesTheShareOrMovesHalfwayToIt) {
  book_bin_file = WriteLineBook({"e4", "d4", "c4"}, {{"d4", 1.0f}, {"c4", 1.0f}});
  SearchContext* ctx = search_context;
  SetUpStartPosition(&ctx->ply_state[0]);
  StoreBookLearnValue(ctx, 1, ParseSanMove(ctx, "e4", 0, 1, 1, 0), 0.5f);
  StoreBookLearnValue(ctx, 1, ParseSanMove(ctx, "d4", 0, 1, 1, 0), 0.5f);
  StoreBookLearnValue(ctx, 1, ParseSanMove(ctx, "c4", 0, 1, 1, 0), 0.0f);
  StoreBookLearnValue(ctx, 1, ParseSanMove(ctx, "Nf3", 0, 1, 1, 0), 0.5f);  // no record: nothing
  EXPECT_EQ(LearnedValueOf("e4"), 0.5f);
  EXPECT_EQ(LearnedValueOf("d4"), 0.75f);
  EXPECT_EQ(LearnedValueOf("c4"), 0.5f);
}

}  // namespace
