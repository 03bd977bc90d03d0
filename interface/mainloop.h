// The main loop: each turn obtains the opponent's move or a command from the current
// command stream, makes the move, and unless force mode is on lets the engine think,
// announce and play its reply. It never returns; "end", "quit" and the end of
// standard input end the process.
#pragma once

#include "core/board.h"
#include "search/context.h"

extern BoardState game_position_copy;  // the game position as of the last line read; "display" shows it
extern int game_has_moves;             // 1 once a move was made at the root in this game
extern int opponent_turn_start;        // wall clock (1/100 s) when the opponent's turn began
extern int opponent_move_time;         // wall clock when the opponent's line was read
extern int last_move_score;            // score of the engine's last move, engine's view
extern int previous_search_score;      // score of the engine's last search
extern int mate_score_seen;            // the last search score beyond the mate threshold
extern PackedMove ponder_move;         // the move expected from the opponent; 0 none
extern PackedMove recent_opponent_move;  // the opponent's last move
extern int engine_side;                // the side the engine played last: 1 White, 0 Black
extern int predicted;                  // opponent moves predicted in this game
extern int moves_since_book;           // engine moves since the last book move
extern char bk_reply_text[16];         // text of the expected reply after a book move ("bk")

// Runs turns for ever.
[[noreturn]] void RunMainLoop(SearchContext* ctx);
