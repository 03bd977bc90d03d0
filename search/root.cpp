#include "search/root.h"

RootMoveEntry root_move_list[256];
int32_t root_move_count = 0;
int32_t obvious_move_found = 0;
int32_t root_move_filter = 0;
int32_t root_tb_swindle = 0;
int32_t root_tb_stop_blocked = 0;
