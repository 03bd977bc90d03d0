/*
 * Judges draws from the reversible-ply count, the repetition list and the material totals. Scans
 * of the list step by two, so they compare only positions with the same side to move.
 * IsRepeatedInSearch writes the current key into the list as the search descends; the other
 * functions only read.
 */
#include "core/draw.h"

#include "core/context.h"

int IsRepeatedInSearch(SearchContext* ctx, int ply) {
  const PlyState& state = ctx->ply_state[ply];
  if (state.reversible_plies > 99) return 1;
  // Ply 1 falls on the newest game entry itself; with that entry at 10, ply 3 uses slot 12.
  const int i = ctx->seen_keys_top + ply - 1;
  if (i < 0 || i >= kSeenKeysSize) return 0;
  const uint64_t key = ctx->current_board.hash_key;
  ctx->seen_keys[i] = key;
  // Close to the root two earlier occurrences are needed. Deeper, one is enough, and the scan goes
  // back only over reversible plies, since no position from before a capture or pawn move can
  // recur.
  if (ply <= 3) {
    int count = 0;
    for (int j = i - 2; j >= 0; j -= 2) count += ctx->seen_keys[j] == key;
    return count >= 2;
  }
  for (int j = i - 2; j >= 0 && j >= i - state.reversible_plies; j -= 2)
    if (ctx->seen_keys[j] == key) return 1;
  return 0;
}

int IsRepeatedForBook(SearchContext* ctx, int ply) {
  if (ctx->ply_state[ply].reversible_plies > 99) return 1;
  int j = ctx->seen_keys_top + ply - 3;
  while (j >= kSeenKeysSize) j -= 2;
  for (; j >= 0; j -= 2)
    if (ctx->seen_keys[j] == ctx->current_board.hash_key) return 1;
  return 0;
}

int ClassifyDrawClaim(SearchContext* ctx) {
  if (ctx->ply_state[0].reversible_plies > 99) return 2;
  int count = 0;
  // The scan starts at the game position's own entry, so a threefold repetition counts 3.
  for (int j = ctx->seen_keys_top < kSeenKeysSize ? ctx->seen_keys_top : kSeenKeysSize - 1; j >= 0; j -= 2)
    count += ctx->seen_keys[j] == ctx->current_board.hash_key;
  return count == 3 ? 1 : 0;
}

int ClassifyMaterialDraw(const BoardState* pos, int score, int draw_score) {
  if (pos->white_pawns || pos->black_pawns || score != draw_score) return 0;
  if (pos->white_pieces < 5 && pos->black_pieces < 5) return 2;
  if (pos->white_pieces == 5 || pos->white_pieces > 6 || pos->black_pieces == 5 || pos->black_pieces > 6) return 0;
  // Each side now has 0, 3 or 6 units, and 6 can only be two minors; without a bishop they are two
  // knights.
  if (pos->white_pieces == 6 && !pos->w_bishop && pos->material_evaluation > 0) return 2;
  if (pos->black_pieces == 6 && !pos->b_bishop && pos->material_evaluation < 0) return 2;
  return pos->white_pieces == pos->black_pieces ? 1 : 0;
}
