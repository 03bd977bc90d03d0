// Test suites: the solution of the position being tested, which the deepening driver
// watches to end a test search once the solution has held long enough.
#pragma once

#include "core/types.h"

extern PackedMove solution_moves[16];  // best (or avoid) moves of the current test position
extern int solution_count;             // number of solution moves; 0 outside a test
extern int solution_is_avoid;          // 1: the moves are to be avoided
extern int solution_hold_limit;        // iterations the solution must stay best (default 99; "test")
