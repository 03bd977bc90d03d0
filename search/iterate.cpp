#include "search/iterate.h"

int search_root_side = 0;
int side_draw_score[2] = {0, 0};
