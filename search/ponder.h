// Thinking on the opponent's time: the predicted move, the ponder search and its
// outcome. The search of the predicted position is not built yet: ThinkOnOpponentTime
// stands in for it and answers that no pondering took place.
#pragma once

#include "core/types.h"

extern int ponder_enabled;           // 1: think on the opponent's time (default 1; "ponder", "easy", "hard", "sn")
extern int ponder_search_score;      // score returned by the last ponder search
extern int ponder_outcome;           // set by the input poll: 0 nothing, 1 predicted move played, 2 a line waits
extern char predicted_move_text[16];  // text of the predicted move; "none" until one is chosen
extern PackedMove pondering_legal_moves[256];  // opponent's moves in the pondered position, illegal ones 0
extern int pondering_legal_count;              // entries used in pondering_legal_moves

// Ponders for `wtm` (the opponent, to move in the game). Answers 0 when no pondering
// took place, 1 when the predicted move was played and the converted search ended,
// 2 when the ponder search ended by itself, 3 when other input ended it. Stands in
// for pondering until it is built: it always answers 0, as with pondering off.
int ThinkOnOpponentTime(int wtm);
