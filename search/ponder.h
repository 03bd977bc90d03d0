// Thinking on the opponent's time: the predicted move (kept from the last line, else
// the table's move, else a short "puzzling" search), played on the board while the
// deepening driver searches the engine's reply with no time limit, until the input
// poll ends the search or turns it into the engine's own search.
#pragma once

#include "core/types.h"

extern int ponder_enabled;           // 1: think on the opponent's time (default 1; "ponder", "easy", "hard", "sn")
extern int ponder_search_score;      // score returned by the last ponder search
extern int ponder_outcome;           // set by the input poll: 0 nothing, 1 predicted move played, 2 a line waits
extern char predicted_move_text[16];  // text of the predicted move; "none" until one is chosen

// Ponders for `wtm` (the opponent, to move in the game). Answers 0 when no pondering
// took place, 1 when the predicted move was played and the converted search ended,
// 2 when the ponder search ended by itself, 3 when other input ended it.
int ThinkOnOpponentTime(int wtm);

// 1 when a search on the opponent's time could ever be ended by input: under a front
// end, or when standard input is a terminal that is looked at during a search.
int IsPonderInputPollable();
