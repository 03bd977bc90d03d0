/*
 * Checks the text helpers of the console display: memory sizes, tables of evaluation terms, colour
 * switches and move lines. Functions that print are run under output capture, while those that
 * return text are compared directly. The last test also checks that formatting a line of moves
 * leaves the search position as it was.
 */
#include "interface/display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/board.h"
#include "core/printer.h"
#include "interface/cmd_settings.h"
#include "interface/game.h"
#include "support/scoped_value.h"
#include "support/test_support.h"

TEST(MemorySize, FiveColumnsByUnit) {
  // Sizes round down, so 1536 prints as 1K. Megabytes appear when the size is a whole number of
  // them: 1048576 + 1024 bytes stay 1025K. Five columns are a minimum width, as the last row is
  // wider.
  const struct {
    uint64_t size;
    int by_1024;
    const char* text;
  } cases[] = {
      {3 * 1048576ull, 1, "   3M"},  {768 * 1024ull, 1, " 768K"},        {1536, 1, "   1K"},
      {300 * 1000ull, 0, " 300K"},   {0, 1, "    0"},                   {1023, 1, " 1023"},
      {48 * 1048576ull, 1, "  48M"}, {1048576 + 1024, 1, "1025K"},      {5000000, 0, "   5M"},
      {1048576ull << 20, 1, "1048576M"},
  };
  for (const auto& c : cases) EXPECT_STREQ(FormatMemorySize(c.size, c.by_1024), c.text) << c.size;
}

TEST(TermTable, RowLengthFollowsTheCount) {
  int values[64];
  for (int i = 0; i < 64; i++) values[i] = i;
  // Twenty values go in rows of ten and 24 in rows of eight, while 12 stay on one row.
  const struct {
    int count;
    const char* text;
  } cases[] = {
      {0, ""},
      {3, "      0   1   2 \n"},
      {8, "      0   1   2   3   4   5   6   7 \n"},
      {20, "      0   1   2   3   4   5   6   7   8   9 \n     10  11  12  13  14  15  16  17  18  19 \n"},
      {24, "      0   1   2   3   4   5   6   7 \n      8   9  10  11  12  13  14  15 \n"
           "     16  17  18  19  20  21  22  23 \n"},
      {12, "      0   1   2   3   4   5   6   7   8   9  10  11 \n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    PrintTermTable(values, c.count);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text) << c.count;
  }
  testing::internal::CaptureStdout();
  // A negative count asks for a board of 64 squares. Rank 8 comes first, so the output starts with
  // values 56 to 63, and the first row is 41 characters long with its line end.
  PrintTermTable(values, -64);
  std::string board = testing::internal::GetCapturedStdout();
  EXPECT_EQ(board.substr(0, 41), "     56  57  58  59  60  61  62  63  | 8\n");
  EXPECT_NE(board.find("      0   1   2   3   4   5   6   7  | 1\n"
                       "    ---------------------------------\n"
                       "      a   b   c   d   e   f   g   h\n"),
            std::string::npos)
      << board;
}

TEST(ColourSwitches, ReturnEmptyTextAndStayQuietWhenOff) {
  ScopedValue off(console_colours_enabled, 0);
  testing::internal::CaptureStdout();
  // The result is an empty string and not null, so it can go straight into a print call.
  EXPECT_STREQ(SetHighlightTextColour(), "");
  EXPECT_STREQ(SetNormalTextColour(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(VariationText, MovesWithOrWithoutNumbersAndThePositionKept) {
  EnsureEngineInitialised();
  start_fen[0] = '\0';
  SetUpStartPosition(&search_context->ply_state[0]);
  wtm = 1;
  const BoardState before = search_context->current_board;
  VariationLine line{};
  // Moves are stored from index 1, and pathl is the index of the last one; slot 0 stays unused.
  line.moves[1] = PackMove(E2, E4, kPawn);
  line.moves[2] = PackMove(E7, E5, kPawn);
  line.moves[3] = PackMove(G1, F3, kKnight);
  line.pathl = 3;
  // Read before ScopedValue clears the bit, so the original mask is at hand when the bit is
  // switched on below.
  const int mask = display_class_mask;
  ScopedValue keep_mask(display_class_mask, mask & ~kShowMoveNumbers);
  ScopedValue keep_number(game_move_number);
  EXPECT_STREQ(FormatVariationText(search_context, 1, line), " e4 e5 Nf3");
  display_class_mask = mask | kShowMoveNumbers;
  // The number goes up after Black's move, hence 24 before Nf3.
  game_move_number = 23;
  EXPECT_STREQ(FormatVariationText(search_context, 1, line), " 23. e4 e5 24. Nf3");
  line.pathl = 0;
  // An empty line with Black to move still gets its number, with dots in place of White's move.
  EXPECT_STREQ(FormatVariationText(search_context, 0, line), " 23. ...");
  EXPECT_EQ(std::memcmp(&before, &search_context->current_board, sizeof before), 0);
}
