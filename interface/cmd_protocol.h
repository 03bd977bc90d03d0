// Protocol and chess-server commands, and the mode switches they set.
#pragma once

extern int
    opponent_is_computer;  // 1 when the opponent is a computer ("computer", "name"); a new game clears it
