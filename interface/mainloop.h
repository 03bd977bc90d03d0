// The main loop: each turn obtains the opponent's move or a command from the current
// command stream, makes the move, and unless force mode is on lets the engine think,
// announce and play its reply. It never returns; "end", "quit" and the end of
// standard input end the process.
#pragma once

#include "core/board.h"
#include "core/context.h"
#include "core/game_state.h"  // the game state below the command level

// The game position as commands run during a search see it ("display", "savepos"), for
// the context's board then stands in the search's tree: kept when each search begins,
// and moved on by the opponent's predicted move once it is played.
struct GamePosition {
  BoardState board;
  PlyState state;  // castling rights and en-passant square of the game's ply 0
  int side;        // the side to move
};
extern GamePosition game_position_copy;  // the game position as of the last line read
extern int game_has_moves;             // 1 once a move was made at the root in this game
extern int opponent_turn_start;        // wall clock (1/100 s) when the opponent's turn began
extern int opponent_move_time;         // wall clock when the opponent's line was read
extern int last_move_score;            // score of the engine's last move, engine's view
extern char bk_reply_text[16];         // text of the expected reply after a book move ("bk")

// "White" or "Black", for the side to move in prompts and echoed lines.
const char* SideName(int side);

// Keeps the game position (the context's board, the ply-0 state, wtm) in game_position_copy.
void KeepGamePosition(const SearchContext* ctx);

// Runs turns for ever.
[[noreturn]] void RunMainLoop(SearchContext* ctx);
