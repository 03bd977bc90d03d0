/*
 * Defines the shared flags, all starting at zero: no search or mode active.
 */
#include "search/status.h"

uint8_t searching_own_move = 0;
uint8_t ponder_search_active = 0;
uint8_t finding_ponder_move = 0;
uint8_t book_search_active = 0;
int32_t in_analysis = 0;
int32_t in_annotation = 0;
int32_t in_test_run = 0;
uint8_t stop_search_now = 0;
int32_t time_out_count = 0;
