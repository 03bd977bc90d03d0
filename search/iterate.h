// Iterative deepening: the root variables of a search.
#pragma once

extern int search_root_side;    // side to move at the root of the search (1 White); read by the evaluation
extern int side_draw_score[2];  // the draw value of each side for this search, indexed by wtm
