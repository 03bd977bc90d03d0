#include "interface/mainloop.h"

int mate_score_seen = 0;
int moves_since_book = 0;
