// Game bookkeeping.
#pragma once

extern int game_move_number;  // the game's move number, from 1; the main loop and game commands advance it
