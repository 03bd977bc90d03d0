// The main loop's game state between turns.
#pragma once

extern int mate_score_seen;   // the last search score beyond the mate threshold; a new position clears it
extern int moves_since_book;  // engine moves since the last book move
