#include "search/timecontrol.h"

int move_time_target = 100;
int engine_time_left = 180000;
