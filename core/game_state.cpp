/*
 * Defines the state shared by game, search and evaluation with its start values; the tags come
 * from a function because one of them is formatted with the version.
 */
#include "core/game_state.h"

#include <cstdio>

#include "core/version.h"

int game_move_number = 1;
int force_mode = 0;
int game_is_over = 0;
int moves_since_book = 0;
int predicted = 0;
PackedMove ponder_move = 0;
PackedMove recent_opponent_move = 0;
int engine_side = 0;

namespace {
PgnTagSet DefaultTags() {
  // The texts follow the field order of PgnTagSet.
  PgnTagSet tags = {"?", "?", "????.??.??", "?", "unknown", "", "*", "", ""};
  std::snprintf(tags.black_player_name, sizeof tags.black_player_name, "Tavrok %s", kVersionString);
  return tags;
}
}  // namespace

PgnTagSet pgn_tags = DefaultTags();

int previous_search_score = 0;
int mate_score_seen = 0;

int lazy_margin = 200;
int positional_margin = 300;

PackedMove solution_moves[kMaxSolutionMoves];
int solution_count = 0;
int solution_is_avoid = 0;
