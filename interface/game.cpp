#include "interface/game.h"

int game_move_number = 1;
