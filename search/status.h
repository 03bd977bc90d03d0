// Search status flags: what kind of search runs, and the requests to stop it. The
// search and the deepening driver read them; the command interface, pondering and the
// input poll set them.
#pragma once

#include <cstdint>

// While either of the first two is set, commands that need an idle engine are refused.
extern uint8_t searching_own_move;    // the engine searches for its own move (caller sets)
extern uint8_t ponder_search_active;  // searching on the opponent's time, or analysing
extern uint8_t finding_ponder_move;   // the short search for a move to ponder on runs
extern uint8_t book_search_active;    // the book code searches the book moves
extern int32_t in_analysis;           // analysis mode runs
extern int32_t in_annotation;         // annotating
extern int32_t in_test_run;           // a benchmark or test suite runs
extern uint8_t stop_search_now;       // stop at once; cleared at the start of each search
extern int32_t time_out_count;        // time-out stops in this search; "?" sets it too
