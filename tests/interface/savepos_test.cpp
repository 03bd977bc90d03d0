/*
 * Checks the position text and the "savepos" command that prints it. The first test edits the
 * global position step by step and compares the text after each change, so every expectation
 * builds on the edits before it. The second marks a search as running and tries two forms of the
 * command.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/board.h"
#include "interface/cmd_files.h"
#include "interface/mainloop.h"
#include "search/status.h"
#include "support/command_line.h"
#include "support/scoped_value.h"
#include "support/test_support.h"

TEST(PositionText, BoardSideCastlingAndEnPassant) {
  EnsureEngineInitialised();
  start_fen[0] = '\0';
  SetUpStartPosition(&search_context->ply_state[0]);
  wtm = 1;
  EXPECT_EQ(FormatPositionText(search_context), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  PlyState& state = search_context->ply_state[0];
  state.ep_square = E6;
  EXPECT_EQ(FormatPositionText(search_context), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6");
  // Bit 1 stands for the king's side and bit 2 for the queen's side, so 2 prints Q for White and 1
  // prints k for Black.
  state.white_castling = 2;
  state.black_castling = 1;
  EXPECT_EQ(FormatPositionText(search_context), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Qk e6");
  // Castled (negative) bytes hold no rights; the empty field before a square reads back as "-".
  state.white_castling = -3;
  state.black_castling = 0;
  wtm = 0;
  EXPECT_EQ(FormatPositionText(search_context), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b - e6");
  state.ep_square = 0;
  // The blank after the side stays even when both later fields are empty.
  EXPECT_EQ(FormatPositionText(search_context), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b ");
  // Only the board array is edited, hence the fresh start position at the end of the test.
  search_context->current_board.board[E2] = 0;
  search_context->current_board.board[E4] = kPawn;
  search_context->current_board.board[D8] = 0;
  EXPECT_EQ(FormatPositionText(search_context), "rnb1kbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b ");
  wtm = 1;
  SetUpStartPosition(&search_context->ply_state[0]);
}

// "savepos *" restarts the game's record, which a running search still writes to: it
// waits for the end of the search, while the other forms show the game's position.
TEST(SaveposCommand, StarWaitsForTheEndOfASearch) {
  EnsureEngineInitialised();
  SetUpStartPosition(&search_context->ply_state[0]);
  wtm = 1;
  KeepGamePosition(search_context);
  const std::string start = start_fen;
  for (uint8_t* flag : {&searching_own_move, &ponder_search_active}) {
    ScopedValue searching(*flag, uint8_t{1});
    // A number set by hand, so that a restart of the game record would show.
    ScopedValue number(game_move_number, 7);
    EXPECT_EQ(RunLine("savepos *"), kCommandRefused);
    EXPECT_EQ(start_fen, start);
    EXPECT_EQ(game_move_number, 7);
    int result = 0;
    // The plain form only shows the position, so it is carried out even while the flag is set.
    EXPECT_EQ(OutputOf("savepos", &result),
              "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\nFEN save complete.\n");
    EXPECT_EQ(result, kCommandDone);
  }
}
