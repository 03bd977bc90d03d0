#include "search/iterate.h"

int current_iteration = 0;
int root_window_alpha = 0;
int root_window_beta = 0;
int root_running_alpha = 0;
int root_search_value = 0;
int best_move_depth = 0;
int search_root_side = 1;
int side_draw_score[2] = {0, 0};
int search_start_time = 0;
int move_start_time = 0;
int search_end_time = 0;
int last_clock_reading = 0;
int search_start_wall = 0;
int iteration_cpu_start = 0;
int search_cpu_total = 0;
int cpu_usage_percent = 0;
int measured_nps = 10000;
int time_check_interval = 10000;
int last_move_from_book = 0;
int output_above_noise = 0;
int next_root_report_time = 0;
int search_tb_men_limit = 0;
char book_candidates_text[512] = "";

int depth_limit = 0;
int node_limit = 0;
int drawscore_value = 1;
