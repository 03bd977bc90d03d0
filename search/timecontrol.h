// Time control: the clocks, the kind of control, the budget of each search (target and
// hard limit) and the question asked during a search whether to stop now.
// Times are in hundredths of a second.
#pragma once

#include <cstdint>

#include "core/clock.h"     // engine_time_left, move_time_target
#include "core/settings.h"  // tournament_mode

struct SearchContext;

extern int clock_kind;             // clock read by the search: 1 wall time, 0 processor time ("time cpu|elapsed")
extern int time_control_kind;      // 0 moves in time, 1 sudden death, 2 moves in time then sudden death
extern int control_moves;          // moves of the first control (default 60)
extern int control_time;           // time of the first control (default 180000)
extern int secondary_moves;        // moves of each later control (default 30)
extern int secondary_time;         // time of each later control (default 90000)
extern int moves_to_control;       // moves the engine still plays before the next control (default 60)
extern int opponent_time_left;     // time on the opponent's clock (default 180000)
extern int time_increment;         // added to a clock after each of its moves
extern int operator_reserve;       // kept back per remaining move for operator overhead
extern int time_surplus;           // surplus from which a longer target is allowed
extern int time_usage_adjust;      // percentage added to (negative: taken from) the target
extern int fixed_move_time;        // fixed time per move ("st"); 0 none
extern int move_time_hard_limit;   // time the current search must not exceed

// Charges `used` to the opponent's clock (opponent_moved 1) or the engine's (0) and
// passes to the next control when the engine's moves of this one are played.
void ChargeClockTime(int used, int opponent_moved);
// Sets move_time_target and move_time_hard_limit before a search; time_mode 2 is the
// short search for a move to ponder on. Prints the budget line.
void BudgetSearchTime(int time_mode);
// 1 when the search should stop now. default_answer is 1 at the root between root
// moves and 0 inside the tree. Also prints the root progress line every 15 seconds.
int IsTimeToStop(SearchContext* ctx, int default_answer);
