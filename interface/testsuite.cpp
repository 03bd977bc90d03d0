#include "interface/testsuite.h"

PackedMove solution_moves[16];
int solution_count = 0;
int solution_is_avoid = 0;
int solution_hold_limit = 99;
