// The book choice on small books written record by record: the pick and its line,
// the screening by marks, results, learned values and CAP scores, the cases without a
// book move, the width, the search over book moves, starter weights, the expected
// reply, and the random pick's arithmetic with fixed draws.
#include "book/bookchoice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "book/bookfile.h"
#include "book/bookmerge.h"
#include "core/board.h"
#include "core/context.h"
#include "core/game_state.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/notation.h"
#include "search/eval/king.h"
#include "search/iterate.h"
#include "search/status.h"
#include "search/timecontrol.h"
#include "support/engine_fixture.h"
#include "support/scoped_value.h"
#include "support/test_book.h"
#include "support/test_positions.h"
#include "support/test_support.h"

namespace {

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq";
constexpr uint32_t kWhiteWon = 0x80000000u;
constexpr uint32_t kBlackWon = 0x20000000u;

// One book record: the move `move` after the moves `path` from `fen`.
struct TestMove {
  std::vector<std::string> path;
  std::string move;
  uint32_t flags_and_count;
  float learned = 0.0f;
  int32_t cap = kNoCapValue;
};

// Sets up the game position after `path` from `fen` (plies 0 and 1, the repetition
// list); answers the side to move in `side`.
void PlayPath(const char* fen, const std::vector<std::string>& path, int* side) {
  SearchContext* ctx = search_context;
  *side = SetTestPosition(fen);
  for (const std::string& text : path) {
    PackedMove move = ParseSanMove(ctx, text.c_str(), 0, *side, 1, 0);
    EXPECT_NE(move, 0u) << text;
    ApplyRootMove(ctx, move, *side);
    *side ^= 1;
  }
  ctx->ply_state[1] = ctx->ply_state[0];
}

// Writes the records to `file` and answers it open for reading and writing.
FILE* WriteTestBook(const std::string& file, const std::vector<TestMove>& moves, const char* fen = kStart) {
  SearchContext* ctx = search_context;
  std::map<uint64_t, BookRecord> records;
  for (const TestMove& m : moves) {
    int side;
    PlayPath(fen, m.path, &side);
    PackedMove move = ParseSanMove(ctx, m.move.c_str(), 1, side, 1, 0);
    EXPECT_NE(move, 0u) << m.move;
    uint64_t key = ComputeMoveBookKey(ctx, 1, move, side);
    records[key] = BookRecord{key, m.flags_and_count, m.learned, m.cap};
  }
  return WriteBookRecords(std::fopen(file.c_str(), "wb+"), records);
}

class BookChoice : public EngineFixture {
 protected:
  void SetUp() override {
    EnsureEngineInitialised();
    dir_ = MakeTempDir();
  }
  void TearDown() override {
    for (FILE* f : opened_) std::fclose(f);
  }

  void UseMainBook(const std::vector<TestMove>& moves, const char* fen = kStart) {
    book_bin_file = WriteTestBook(dir_ + "/main.bin", moves, fen);
    opened_.push_back(book_bin_file);
  }
  void UseStarterBook(const std::vector<TestMove>& moves) {
    active_starter_book = WriteTestBook(dir_ + "/starter.bin", moves);
    opened_.push_back(active_starter_book);
  }

  // Sets up the position after `path` from `fen` and asks the book; the chosen line is
  // in line_, the output in out_.
  int Choose(const std::vector<std::string>& path = {}, const char* fen = kStart) {
    int side;
    PlayPath(fen, path, &side);
    SearchContext* ctx = search_context;
    PrepareSearchTables(ctx, side);
    ctx->ply_lines[1] = VariationLine{};
    testing::internal::CaptureStdout();
    int chosen = ChooseBookMove(ctx, side, 0);
    out_ = testing::internal::GetCapturedStdout();
    line_ = ctx->ply_lines[1];
    side_ = side;
    return chosen;
  }
  // The text of the chosen move (ply 1) or of the expected reply (ply 2).
  std::string ChosenText(int ply = 1) {
    SearchContext* ctx = search_context;
    if (line_.pathl < ply) return "";
    if (ply == 1) return FormatMoveText(ctx, line_.moves[1], 1, side_);
    ApplyMove(ctx, 1, line_.moves[1], side_);
    std::string text = FormatMoveText(ctx, line_.moves[2], 2, !side_);
    RetractMove(ctx, 1, line_.moves[1], side_);
    return text;
  }
  // The moves chosen in `n` choices, each counted.
  std::map<std::string, int> ChooseMany(int n, const std::vector<std::string>& path = {}) {
    std::map<std::string, int> counts;
    for (int i = 0; i < n; i++) counts[Choose(path) ? ChosenText() : "none"]++;
    return counts;
  }

  std::string dir_;
  std::string out_;
  VariationLine line_{};
  int side_ = 1;
  std::vector<FILE*> opened_;
  ScopedValue<FILE*> keep_main_{book_bin_file, nullptr};
  ScopedValue<FILE*> keep_starter_{active_starter_book, nullptr};
  ScopedValue<int> keep_out_of_book_{moves_since_book, 0};
  ScopedValue<int> keep_accept_{book_mark_accept, -4};
  ScopedValue<int> keep_reject_{book_mark_reject, 3};
  ScopedValue<int> keep_random_{book_pick_random, 1};
  ScopedValue<int> keep_width_{book_width, 5};
  ScopedValue<int> keep_statistics_{show_book_statistics, 0};
  ScopedValue<int> keep_tournament_{tournament_mode, 0};
  ScopedValue<uint8_t> keep_pondering_{finding_ponder_move, 0};
};

}  // namespace

TEST(BookPick, SharesTheDrawBySortValue) {
  const float two[] = {3.0f, 1.0f};
  const float ten_large[] = {15000, 15000, 15000, 15000, 15000, 15000, 15000, 15000, 15000, 15000};
  struct Case {
    const char* what;
    const float* values;
    int k;
    bool linear;
    uint32_t draw;
    int picked;
  } const cases[] = {
      {"squared shares 9 and 1: 0 picks the first", two, 2, false, 0, 0},
      {"8 still the first", two, 2, false, 8, 0},
      {"9 the second", two, 2, false, 9, 1},
      {"the draw is taken modulo the total", two, 2, false, 10, 0},
      {"a negative draw counts by its size", two, 2, false, static_cast<uint32_t>(-9), 1},
      {"the most negative draw does not overflow", two, 2, false, 0x80000000u, 0},
      {"linear shares 3 and 1", two, 2, true, 3, 1},
      {"linear shares 3 and 1, 2 the first", two, 2, true, 2, 0},
      {"a total beyond 32 bits", ten_large, 10, false, 0x7FFFFFFFu, 9},
      {"a total beyond 32 bits, low draw", ten_large, 10, false, 224999999u, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SelectBookPick(c.values, c.k, c.linear, c.draw), c.picked) << c.what;
  const float zero[] = {0.0f, 0.0f};
  EXPECT_EQ(SelectBookPick(zero, 2, false, 12345), 1)
      << "a total of 0 counts as 1; no share goes below it: the last";
}

TEST_F(BookChoice, PlaysTheBookMoveWithItsExpectedReply) {
  UseMainBook({{{}, "e4", kWhiteWon | 1}});
  book_candidates_text[0] = '\0';
  ASSERT_EQ(Choose(), 1) << out_;
  EXPECT_EQ(line_.pathl, 1);
  EXPECT_EQ(line_.found_depth, 0);
  EXPECT_EQ(ChosenText(), "e4");
  EXPECT_EQ(out_, "               book moves {e4}\n               book   0.0s    100%    e4\n");
  EXPECT_STREQ(book_candidates_text, "book moves (e4 100%)\n");

  UseMainBook({{{}, "e4", kWhiteWon | 1}, {{"e4"}, "e5", kWhiteWon | 1}});
  ASSERT_EQ(Choose(), 1) << out_;
  EXPECT_EQ(line_.pathl, 2);
  EXPECT_EQ(ChosenText(2), "e5");
  EXPECT_TRUE(Contains(out_, "               book   0.0s    100%    e4 e5\n")) << out_;
  // In tournament mode the reply is not looked up.
  tournament_mode = 1;
  ScopedValue no_trigger(book_trigger_count, 0);
  ASSERT_EQ(Choose(), 1) << out_;
  EXPECT_EQ(line_.pathl, 1);
}

TEST_F(BookChoice, ScreeningKeepsOrDropsMoves) {
  struct Case {
    const char* what;
    std::vector<TestMove> book;
    std::vector<std::string> path;
    const char* always;  // the move every choice plays; "none" for no book move
  };
  const std::vector<Case> cases = {
      {"a move never won by its side", {{{}, "e4", kBlackWon | 3}, {{}, "d4", kWhiteWon | 1}}, {}, "d4"},
      {"only moves never won", {{{}, "e4", kBlackWon | 3}}, {}, "none"},
      {"a learned loss of 0.8", {{{}, "e4", kWhiteWon | 9, -0.8f}, {{}, "d4", kWhiteWon | 1}}, {}, "d4"},
      {"a learned gain of 1.0 marks \"!\"",
       {{{}, "e4", kWhiteWon | 1, 1.0f}, {{}, "d4", kWhiteWon | 9}},
       {},
       "e4"},
      {"learned values are White's: +0.8 is a loss for Black",
       {{{"e4"}, "e5", kBlackWon | 9, 0.8f}, {{"e4"}, "c5", kBlackWon | 1}},
       {"e4"},
       "c5"},
      {"a CAP score of 150", {{{}, "e4", kWhiteWon | 1, 0.0f, 150}, {{}, "d4", kWhiteWon | 9}}, {}, "e4"},
      {"a CAP score of -100", {{{}, "e4", kWhiteWon | 9, 0.0f, -100}, {{}, "d4", kWhiteWon | 1}}, {}, "d4"},
      {"CAP scores at the top of 32 bits and below 0",
       {{{}, "e4", kWhiteWon | 1, 0.0f, INT32_MAX}, {{}, "d4", kWhiteWon | 9, 0.0f, -99}},
       {},
       "e4"},
      {"a CAP score at the bottom of 32 bits, the other move without one",
       {{{}, "e4", kWhiteWon | 9, 0.0f, INT32_MIN + 1}, {{}, "d4", kWhiteWon | 1}},
       {},
       "d4"},
      {"\"!\" protects a lost move", {{{}, "e4", 0x28000001u}, {{}, "d4", kWhiteWon | 1}}, {}, "e4"},
      {"\"!!\" is always played",
       {{{}, "e4", kWhiteWon | 0x10000000u | 1}, {{}, "d4", kWhiteWon | 5}},
       {},
       "e4"},
      {"played below a tenth of the most played",
       {{{}, "e4", kWhiteWon | 100}, {{}, "d4", kWhiteWon | 9}},
       {},
       "e4"},
      {"a \"??\" from the book",
       {{{}, "e4", kWhiteWon | 0x01000000u | 9}, {{}, "d4", kWhiteWon | 1}},
       {},
       "d4"},
  };
  for (const Case& c : cases) {
    UseMainBook(c.book);
    std::map<std::string, int> chosen = ChooseMany(12, c.path);
    EXPECT_EQ(chosen, (std::map<std::string, int>{{c.always, 12}})) << c.what << "\n" << out_;
  }
}

TEST_F(BookChoice, NoBookMoveWhenTheBookHasNothingToSay) {
  const std::vector<TestMove> book = {{{}, "Nf3", kWhiteWon | 3}, {{}, "e4", kWhiteWon | 5}};
  UseMainBook(book);
  ASSERT_EQ(Choose(), 1);
  moves_since_book = 3;
  EXPECT_EQ(Choose(), 1) << "three moves out of book still ask";
  moves_since_book = 4;
  EXPECT_EQ(Choose(), 0) << "four moves out of book";
  moves_since_book = 0;
  // Nf3 from here returns to a position of the game: no book move, although e4 is one.
  EXPECT_EQ(Choose({"Nf3", "Nf6", "Ng1", "Ng8"}), 0) << out_;
  EXPECT_EQ(Choose({"d4"}), 0) << "out of book";
  book_width = 0;
  EXPECT_EQ(Choose(), 0) << "a width of 0 considers nothing";
  book_width = 5;
  // The starter book alone chooses nothing.
  std::fclose(book_bin_file);
  opened_.clear();
  book_bin_file = nullptr;
  UseStarterBook({{{}, "e4", kWhiteWon | 60}});
  EXPECT_EQ(Choose(), 0);
}

TEST_F(BookChoice, WidthSearchAndForcedPicks) {
  UseMainBook({{{}, "e4", kWhiteWon | 9}, {{}, "d4", kWhiteWon | 8}});
  book_width = 1;
  EXPECT_EQ(ChooseMany(12), (std::map<std::string, int>{{"e4", 12}})) << "the best ordered only";
  // A search over the considered moves: a book move that loses more than half a pawn
  // is no book move.
  ScopedValue depth(depth_limit, 3);
  ScopedValue no_clock(fixed_move_time, 100000000);
  book_pick_random = 0;
  const char* fen = "3rk3/8/8/8/8/8/8/3QK3 w -";
  UseMainBook({{{}, "Qd7+", kWhiteWon | 5}}, fen);
  EXPECT_EQ(Choose({}, fen), 0) << out_;
  UseMainBook({{{}, "Qd7+", kWhiteWon | 5}, {{}, "Qa4+", kWhiteWon | 5}}, fen);
  ASSERT_EQ(Choose({}, fen), 1) << out_;
  EXPECT_EQ(ChosenText(), "Qa4+");
  EXPECT_EQ(book_search_active, 0);
  // "!!" forces the pick: the first is played without a search.
  UseMainBook({{{}, "Qd7+", kWhiteWon | 0x10000000u | 5}, {{}, "Qa4+", kWhiteWon | 5}}, fen);
  ASSERT_EQ(Choose({}, fen), 1);
  EXPECT_EQ(ChosenText(), "Qd7+");
  EXPECT_FALSE(Contains(out_, "depth")) << out_;
}

TEST_F(BookChoice, StarterWeightsArePercentagesOfThePick) {
  std::vector<TestMove> main;
  for (const char* move : {"e4", "d4", "c4", "Nf3", "g3"}) main.push_back({{}, move, kWhiteWon | 10});
  UseMainBook(main);
  UseStarterBook({{{}, "e4", kWhiteWon | 60}, {{}, "d4", kWhiteWon | 30}});
  // Starter moves count as "!", which the default accept mask would pick alone.
  book_mark_accept = kResultWhiteWon;
  const int n = 600;
  std::map<std::string, int> chosen = ChooseMany(n);
  EXPECT_NEAR(chosen["e4"], 0.60 * n, 0.07 * n);
  EXPECT_NEAR(chosen["d4"], 0.30 * n, 0.07 * n);
  EXPECT_NEAR(chosen["c4"] + chosen["Nf3"] + chosen["g3"], 0.10 * n, 0.05 * n);
  // A move only in the starter book plays by its weight with a count of 0.
  UseMainBook({{{}, "d4", kWhiteWon | 10}});
  UseStarterBook({{{}, "e4", kWhiteWon | 99}});
  EXPECT_GT(ChooseMany(40)["e4"], 20);
  EXPECT_TRUE(Contains(out_, "book moves {")) << out_;
}

TEST_F(BookChoice, ExpectedReplyIsTheMostPlayed) {
  UseMainBook({{{}, "e4", kWhiteWon | 1},
               {{"e4"}, "c5", kWhiteWon | 4},
               {{"e4"}, "e6", kWhiteWon | 7},
               {{"e4"}, "e5", kWhiteWon | 7}});
  ASSERT_EQ(Choose(), 1);
  // e6 and e5 tie: the first generated of them is expected.
  SearchContext* ctx = search_context;
  ApplyMove(ctx, 1, line_.moves[1], 1);
  PackedMove list[256];
  PackedMove* end = ListQuietMoves(ctx, 2, 0, ListCaptureMoves(ctx, 2, 0, list));
  std::string first;
  for (PackedMove* m = list; m < end && first.empty(); m++) {
    std::string text = FormatMoveText(ctx, *m, 2, 0);
    if (text == "e6" || text == "e5") first = text;
  }
  RetractMove(ctx, 1, line_.moves[1], 1);
  EXPECT_EQ(ChosenText(2), first);
}

TEST_F(BookChoice, LookingForAPonderMoveCountsOneMoreAndKeepsTheCandidates) {
  UseMainBook({{{}, "e4", kWhiteWon | 0x10000000u | 3}, {{}, "d4", kWhiteWon | 1}});
  std::snprintf(book_candidates_text, sizeof book_candidates_text, "kept");
  finding_ponder_move = 1;
  std::map<std::string, int> chosen = ChooseMany(100);
  EXPECT_STREQ(book_candidates_text, "kept");
  EXPECT_GT(chosen["d4"], 0) << "no forced pick while looking for a ponder move";
  EXPECT_TRUE(std::regex_search(out_, std::regex("book   0\\.0s +(66|33)%    (e4!!|d4)\n"))) << out_;
}

TEST_F(BookChoice, StatisticsShowTheScreeningAndTheConsideredMoves) {
  UseMainBook({{{}, "e4", kWhiteWon | 3, 0.5f}, {{}, "d4", kBlackWon | 1}});
  show_book_statistics = 1;
  ASSERT_EQ(Choose(), 1);
  const std::regex first_table(
      "  after screening, the following moves can be played\n"
      "  move     played    %  score    learn     CAP     sortv   P%  P\n"
      "    e4          3   75 [ +-]+[0-9.]+     0.50  -655.36 +[0-9]+\\.[0-9]   0  Y\n"
      "    d4\\?         1   25 [ +-]+[0-9.]+     0.00  -655.36 +[0-9]+\\.[0-9]   0  N\n"
      "               book moves \\{e4\\}\n"
      "               moves considered \\{e4\\}\n"
      "  move     played    %  score     sortv  P%  P\n"
      "    e4          3   75 [ +-]+[0-9.]+ +[0-9]+\\.0   0  Y\n"
      "               book   0.0s     75%    e4\n");
  EXPECT_TRUE(std::regex_match(out_, first_table)) << out_;
}

TEST_F(BookChoice, TournamentModeSearchesRareBookMovesAndPondersOffTheBook) {
  ScopedValue depth(depth_limit, 2);
  ScopedValue no_clock(fixed_move_time, 100000000);
  ScopedValue trigger(book_trigger_count, 20);
  tournament_mode = 1;
  UseMainBook({{{}, "e4", kWhiteWon | 5}, {{}, "d4", kWhiteWon | 5}});
  // The last considered move was played fewer times than the trigger: the book moves
  // are searched instead of picked.
  ASSERT_EQ(Choose(), 1) << out_;
  EXPECT_TRUE(ChosenText() == "e4" || ChosenText() == "d4") << ChosenText();
  EXPECT_TRUE(Contains(out_, "depth")) << out_;
  EXPECT_FALSE(Contains(out_, "book   0.0s")) << out_;
  book_trigger_count = 5;
  ASSERT_EQ(Choose(), 1);
  EXPECT_TRUE(Contains(out_, "book   0.0s")) << "reached: picked\n" << out_;

  // Looking for a move to ponder on, tournament mode searches the moves off the book;
  // with a single one left, the first book move stands.
  finding_ponder_move = 1;
  ASSERT_EQ(Choose(), 1) << out_;
  EXPECT_TRUE(Contains(out_, "               moves considered {only non-book moves}\n")) << out_;
  EXPECT_NE(ChosenText(), "e4");
  EXPECT_NE(ChosenText(), "d4");
  EXPECT_EQ(book_search_active, 0);
  book_width = 0;
  ASSERT_EQ(Choose(), 1) << "a width of 0 still searches\n" << out_;
  EXPECT_TRUE(Contains(out_, "{only non-book moves}")) << out_;
  book_width = 5;
  const char* two_moves = "2k3r1/8/8/8/P7/8/8/7K w -";  // a5 and Kh2
  UseMainBook({{{}, "a5", kWhiteWon | 5}}, two_moves);
  ASSERT_EQ(Choose({}, two_moves), 1) << out_;
  EXPECT_EQ(ChosenText(), "a5");
  EXPECT_FALSE(Contains(out_, "depth")) << out_;
  // Outside tournament mode the ponder move is picked from the book.
  tournament_mode = 0;
  UseMainBook({{{}, "e4", kWhiteWon | 5}, {{}, "d4", kWhiteWon | 5}});
  ASSERT_EQ(Choose(), 1);
  EXPECT_TRUE(Contains(out_, "book   0.0s")) << out_;
}
