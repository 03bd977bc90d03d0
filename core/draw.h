// Draw rules: repetition and fifty-move tests for the search, for the opening book and
// for the game's draw claims, and the draw-by-material verdict.
#pragma once

#include "core/board.h"

struct SearchContext;

// 1 when the position at `ply` repeats (or the fifty-move count has run out); also
// stores the position's key in the repetition list slot of this ply.
int IsRepeatedInSearch(SearchContext* ctx, int ply);

// 1 when the position at `ply` occurred before with the same side to move, or the
// fifty-move count has run out; stores nothing.
int IsRepeatedForBook(SearchContext* ctx, int ply);

// For the game position: 2 fifty-move rule, 1 threefold repetition, 0 none.
int ClassifyDrawClaim(SearchContext* ctx);

// With the search score of the game position and the draw score of the side to move:
// 2 neither side can mate, 1 a drawn balance of pieces, 0 no draw.
int ClassifyMaterialDraw(const BoardState* pos, int score, int draw_score);
