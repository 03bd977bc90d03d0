// State of the game and of the run that the board, the search or the evaluation read.
// It is declared here, with its lowest reader; the main loop, the game commands and
// the test-suite runner change it. (The game's side to move, wtm, is in core/board.h.)
#pragma once

#include "core/types.h"

// The game.
extern int game_move_number;  // the game's move number, from 1; the main loop and game commands advance it
extern int force_mode;        // 1: the engine only records moves and never thinks; "force" and "go" switch it
extern int game_is_over;      // 1 once the game ended by mate or stalemate; a new game clears it
extern int moves_since_book;  // engine moves since the last book move
extern int predicted;         // opponent moves predicted in this game
extern PackedMove ponder_move;           // the move expected from the opponent; 0 none
extern PackedMove recent_opponent_move;  // the opponent's last move
extern int engine_side;  // the side the engine played last: 1 White, 0 Black; the main loop sets it

// The current game's tags, each a NUL-terminated text cut to its field.
struct PgnTagSet {
  char pgn_tag_event[32];
  char pgn_tag_site[32];
  char pgn_tag_date[32];
  char pgn_tag_round[32];
  char white_player_name[64];
  char black_player_name[64];
  char pgn_tag_result[32];
  char pgn_tag_white_elo[32];
  char pgn_tag_black_elo[32];
};

extern PgnTagSet pgn_tags;  // the current game's tags; the PGN readers, "pgn", "name", "go", game ends
                            // and the learning import change them

// The engine's searches of the game, kept by the main loop.
extern int previous_search_score;  // score of the engine's last search
extern int mate_score_seen;        // the last search score beyond the mate threshold

// The evaluation's margins: the evaluation raises them, each search lets them decay,
// a new position puts them back at their start values.
extern int lazy_margin;        // lazy-exit margin of the evaluation (default 200)
extern int positional_margin;  // futility margin of the quiescence search (default 300)

// The test position being run (test suites), which the deepening driver watches.
inline constexpr int kMaxSolutionMoves = 16;
extern PackedMove solution_moves[kMaxSolutionMoves];  // best (or avoid) moves of the current test position
extern int solution_count;             // number of solution moves; 0 outside a test
extern int solution_is_avoid;          // 1: the moves are to be avoided

// True when `move` solves the test position: one of the best moves, or none of the
// moves to avoid.
inline bool MatchesSolution(PackedMove move) {
  bool listed = false;
  for (int i = 0; i < solution_count; i++)
    if (solution_moves[i] == move) listed = true;
  return solution_is_avoid ? !listed : listed;
}
