#include "interface/mainloop.h"

BoardState game_position_copy;
int game_has_moves = 0;
int opponent_turn_start = 0;
int opponent_move_time = 0;
int last_move_score = 0;
int previous_search_score = 0;
int mate_score_seen = 0;
PackedMove ponder_move = 0;
PackedMove recent_opponent_move = 0;
int engine_side = 0;
int predicted = 0;
int moves_since_book = 0;
char bk_reply_text[16] = "";
