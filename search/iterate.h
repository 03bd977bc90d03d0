// The iterative-deepening driver: every request for a move goes through
// RunDeepeningLoop, which asks the book, builds the root list, budgets the time and
// searches one ply deeper per iteration with an aspiration window until a stop rule
// fires. Clock readings are in hundredths of a second.
#pragma once

#include <cstdint>

extern int current_iteration;         // iteration depth in plies, 1 to 60
extern int root_window_alpha;         // the current root window
extern int root_window_beta;
extern int root_running_alpha;        // best root score so far in this iteration; the root search raises it
extern int root_search_value;         // last root score that ended strictly inside its window; returned
extern int best_move_depth;           // iteration at which the current best root move was chosen
extern int search_root_side;          // side to move at the root
extern int side_draw_score[2];        // draw value of each side for this search
extern int search_start_time;         // clock reading at the start of the search
extern int move_start_time;           // the same, moved forward by a ponder hit
extern int search_end_time;           // clock reading when the search ended
extern int last_clock_reading;        // latest clock reading (after an iteration: the elapsed time)
extern int search_start_wall;         // wall-clock reading at the start of the search
extern int iteration_cpu_start;       // processor time at the start of the current root search
extern int search_cpu_total;          // processor time summed over this search's root searches
extern int cpu_usage_percent;         // processor time of the search against its wall time
extern int measured_nps;              // nodes per second of this search (10000 at start-up)
extern int time_check_interval;       // nodes between clock checks (10000 at start-up)
extern int last_move_from_book;       // 1 when the last search took its move from the book
extern int output_above_noise;        // 1 once nodes exceed noise_threshold: search lines are printed
extern int next_root_report_time;     // elapsed time of the next root progress line
extern int search_tb_men_limit;       // most men for which the search probes the tablebases
extern char book_candidates_text[512];  // book candidates, every variation text, the fail-high text

extern int depth_limit;     // iteration limit ("sd"); 0 none
extern int node_limit;      // node limit ("sn"); 0 none
extern int drawscore_value;  // draw value for the root side (default 1; "drawscore")
// The draw value stays this far inside the mate scores and the open window bounds.
inline constexpr int kDrawScoreLimit = 30000;

// Searches the context's position for `wtm` (the caller copies ply 0 into ply 1 and
// sets the status flags first). time_mode goes to BudgetSearchTime; root_list_ready 1
// when root_move_list is built already. Answers the score for `wtm`; the best line is
// in ply_lines[0].
int RunDeepeningLoop(int wtm, int time_mode, int root_list_ready);
