#include "search/ponder.h"

int ponder_enabled = 1;
int ponder_search_score = 0;
int ponder_outcome = 0;
char predicted_move_text[16] = "none";
PackedMove pondering_legal_moves[256];
int pondering_legal_count = 0;

int ThinkOnOpponentTime(int /*wtm*/) { return 0; }
