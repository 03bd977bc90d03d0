#include "search/eval/evaluate.h"

#include "search/context.h"

int lazy_margin = 200;
int positional_margin = 300;

int ScorePosition(SearchContext* ctx, int /*ply*/, int wtm, int /*alpha*/, int /*beta*/) {
  ctx->evals++;
  int score = ctx->current_board.material_evaluation;
  return wtm ? score : -score;
}
