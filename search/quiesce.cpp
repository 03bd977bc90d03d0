/*
 * Settles the open captures of a position before its score is used. SearchCaptures takes the
 * static score as a floor for alpha, filters the generated captures in place, sorts the survivors
 * and calls itself on each with the window negated and swapped. The lists share one move pool, in
 * which list_marks tells each ply where its part begins.
 */
#include "search/quiesce.h"

#include "core/context.h"
#include "core/exchange.h"
#include "core/game_state.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "search/eval/evaluate.h"
#include "search/eval/terms.h"
#include "search/iterate.h"
#include "search/movepick.h"
#include "search/search.h"

int SearchCaptures(SearchContext* ctx, int alpha, int beta, int wtm, int ply) {
  if (ply >= kMaxPly) return beta;
  ctx->nodes++;
  ctx->nodes_to_clock_check--;
  ctx->list_marks[ply + 1] = ctx->list_marks[ply];
  const int initial_alpha = alpha;
  const BoardState& b = ctx->current_board;

  int stand_pat = ScorePosition(ctx, ply, wtm, alpha, beta);
  if (stand_pat >= beta) return stand_pat;
  if (stand_pat > alpha) {
    alpha = stand_pat;
    VariationLine& line = ctx->ply_lines[ply];
    line.pathl = static_cast<uint8_t>(ply - 1);
    line.tail_kind = kTailPlain;
    line.found_depth = static_cast<uint8_t>(current_iteration);
  }
  if (IsMovePoolFull(ctx, ply)) return alpha;

  PackedMove* first = ctx->list_marks[ply];
  PackedMove* last = ListCaptureMoves(ctx, ply, wtm, first);
  const int own_material = wtm ? b.material_evaluation : -b.material_evaluation;
  // What a capture must gain to have a chance of reaching alpha. With alpha 50, own material -300
  // and a margin of 100 the limit is 250, so a gain of 100 falls short.
  const int limit = alpha - own_material - positional_margin;
  const int enemy_pieces = wtm ? b.black_pieces : b.white_pieces;
  int32_t* keys = ctx->order_keys;
  PackedMove* kept = first;
  for (PackedMove* m = first; m < last; m++) {
    const PackedMove move = *m;
    const int captured = MoveCaptured(move);
    const int victim = capture_order_values[captured];
    const int gain = victim + capture_order_values[MovePromote(move)];
    if (gain < limit) {
      if (enemy_pieces > 12) continue;
      if (enemy_pieces * pawn_value - victim > bishop_value) continue;
    }
    if (captured == kKing) return beta;  // the previous move left its king en prise
    const int attacker = capture_order_values[MovePiece(move)];
    int key;
    // Taking a dearer piece cannot lose material even if the taker is lost, so the exchange count
    // is skipped.
    if (attacker < victim || (attacker == victim && limit <= 0)) {
      key = victim;
    } else {
      key = ComputeStaticExchange(&ctx->current_board, MoveFrom(move), MoveTo(move), wtm);
      if (key < 0) continue;
    }
    keys[kept - first] = key;
    *kept++ = move;
  }
  // The child's list starts right behind the survivors and cannot overwrite them.
  ctx->list_marks[ply + 1] = kept;

  // Sorting must finish before the recursion, because deeper plies reuse the same order_keys
  // array.
  SortMovesByKey(first, keys, static_cast<int>(kept - first));

  for (PackedMove* m = first; m < kept; m++) {
    ctx->move_at_ply[ply] = *m;
    ApplyMove(ctx, ply, *m, wtm);
    int value = -SearchCaptures(ctx, -beta, -alpha, wtm ^ 1, ply + 1);
    RetractMove(ctx, ply, *m, wtm);
    if (value >= beta) return value;
    if (value > alpha) alpha = value;
  }
  if (alpha > initial_alpha) CopyLineToParent(ctx, ply);
  return alpha;
}
