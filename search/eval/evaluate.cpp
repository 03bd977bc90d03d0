#include "search/eval/evaluate.h"

#include "core/bits.h"
#include "core/board.h"
#include "core/context.h"
#include "core/game_state.h"
#include "core/masks.h"
#include "search/eval/king.h"
#include "search/eval/material.h"
#include "search/eval/pawns.h"
#include "search/eval/pieces.h"
#include "search/eval/terms.h"
#include "search/iterate.h"

namespace {

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

bool Has(Bitboard set, int square) { return (set & square_bit[square]) != 0; }

// Outside passers against the opponent's remaining pieces (both wings count double).
int ScoreOutsidePassers(const BoardState* pos, const PawnCacheEntry& entry) {
  const int flags = entry.distant_passer_flags;
  const int against_black = outside_passer[Clamp(pos->black_pieces, 0, 127)];
  const int against_white = outside_passer[Clamp(pos->white_pieces, 0, 127)];
  int v = 0;
  if (flags & 2)
    v = 2 * against_black;
  else if ((flags & 1) && !((entry.guarded_passer_flags & 2) && pos->white_pieces == 0))
    v = against_black;
  if (flags & 8)
    v -= 2 * against_white;
  else if ((flags & 4) && !((entry.guarded_passer_flags & 1) && pos->black_pieces == 0))
    v -= against_white;
  return v;
}

// Passers and candidates far apart, against a side without pieces.
int ScoreSplitPassers(const BoardState* pos, const PawnCacheEntry& entry) {
  int v = 0;
  if (pos->black_pieces == 0) {
    int gap = file_gap_8[entry.white_passer_files | entry.white_candidate_files];
    if (gap > 1) v = (gap - 1) * split_passer_bonus;
  }
  if (pos->white_pieces == 0) {
    int gap = file_gap_8[entry.black_passer_files | entry.black_candidate_files];
    if (gap > 1) v -= (gap - 1) * split_passer_bonus;
  }
  return v;
}

// Pawn ending: a king standing, by files, between the enemy king and all enemy pawns.
int ScoreWonPawnEnding(const BoardState* pos, const PawnCacheEntry& entry, int wtm) {
  const int wf = FileOf(pos->white_king), bf = FileOf(pos->black_king), t = wtm;
  int v = 0;
  if (!(entry.guarded_passer_flags & 2)) {
    if (wf + t > bf + 1 && wf < first_bit_8[entry.black_pawn_files])
      v = won_kp_ending;
    else if (wf - t < bf - 1 && wf > last_bit_8[entry.black_pawn_files])
      v = won_kp_ending;
  }
  if (!(entry.guarded_passer_flags & 1)) {
    if (bf > wf + t && bf < first_bit_8[entry.white_pawn_files])
      v -= won_kp_ending;
    else if (bf < wf - t && bf > last_bit_8[entry.white_pawn_files])
      v -= won_kp_ending;
  }
  return v;
}

int ScoreTrappedBishops(const BoardState* pos) {
  int v = 0;
  const Bitboard wb = pos->w_bishop, bb = pos->b_bishop;
  if ((Has(wb, A7) && Has(pos->b_pawn, B6)) || (Has(wb, B8) && Has(pos->b_pawn, C7)) ||
      (Has(wb, H7) && Has(pos->b_pawn, G6)) || (Has(wb, G8) && Has(pos->b_pawn, F7)))
    v -= bishop_trapped;
  if ((Has(bb, A2) && Has(pos->w_pawn, B3)) || (Has(bb, B1) && Has(pos->w_pawn, C2)) ||
      (Has(bb, H2) && Has(pos->w_pawn, G3)) || (Has(bb, G1) && Has(pos->w_pawn, F2)))
    v += bishop_trapped;
  return v;
}

}  // namespace

int ScorePosition(SearchContext* ctx, int ply, int wtm, int alpha, int beta) {
  BoardState* pos = &ctx->current_board;

  // 1. Who can still win; a dead draw ends here.
  int flags = kWhiteCanWin | kBlackCanWin;
  if (pos->white_pieces <= 12 && pos->black_pieces <= 12) {
    flags = ComputeWinnability(pos);
    if (IsBareKingBoxedIn(ctx, wtm)) flags = 0;
    if (flags == 0 && !pos->white_pawns && !pos->black_pawns) return side_draw_score[wtm];
  }

  // 2, 3. Material; without pawns only the ending term follows.
  int h = ScoreMaterialAndTrades(pos);
  ctx->pawn_union = pos->w_pawn | pos->b_pawn;
  const int draw = side_draw_score[1];
  if (!ctx->pawn_union) {
    h += ScorePawnlessEnding(pos);
    if (h > draw && !(flags & kWhiteCanWin)) h >>= 2;
    if (h < draw && !(flags & kBlackCanWin)) h >>= 2;
    return wtm ? h : -h;
  }

  // 4-6. Pawns: structure from the cached entry, passers, races, outside and split passers.
  if (ctx->pawn_entry.pawn_key == pos->pawn_hash_key)
    h += ctx->pawn_entry.structure_score;
  else
    h += ScorePawnStructure(ctx);
  const PawnCacheEntry& entry = ctx->pawn_entry;
  if (entry.white_passer_files | entry.black_passer_files) {
    int p = ScorePassers(ctx);
    if ((pos->white_pieces == 0 && entry.black_passer_files) ||
        (pos->black_pieces == 0 && entry.white_passer_files))
      p += ScorePawnRaces(ctx, wtm);
    h += p * passed_pawn_scale / 100;
  }
  h += ScoreOutsidePassers(pos, entry) * passed_pawn_scale / 100;
  if (pos->white_pieces || pos->black_pieces)
    h += ScoreSplitPassers(pos, entry) * passed_pawn_scale / 100;
  else
    h += ScoreWonPawnEnding(pos, entry, wtm) * passed_pawn_scale / 100;

  // 7, 8. Trapped bishops; development of a side that could castle at the root.
  h += ScoreTrappedBishops(pos);
  if (ctx->ply_state[1].white_castling) h += ScoreWhiteDevelopment(ctx, ply);
  if (ctx->ply_state[1].black_castling) h += ScoreBlackDevelopment(ctx, ply);

  // 9. King safety, outside the endgame.
  ctx->endgame_flag = (pos->white_pieces <= 14 || pos->black_pieces <= 14) ? 1 : 0;
  ctx->white_king_anchor = pos->white_king;
  ctx->black_king_anchor = pos->black_king;
  ctx->white_king_defects = ctx->black_king_defects = 0;
  if (!ctx->endgame_flag) h += ScoreKingShelter(ctx, ply);

  // 10. Lazy exit, only when both sides can still win.
  if (flags == (kWhiteCanWin | kBlackCanWin)) {
    int s = wtm ? h : -h;
    if (s - lazy_margin >= beta) return beta;
    if (s + lazy_margin <= alpha) return alpha;
  }

  // 11, 12. The piece terms.
  ctx->evals++;
  const int before_pieces = h;
  h += ScorePieceTerms(ctx);

  // 13. Opposite-coloured bishops.
  if (pos->white_pieces <= 11 && pos->black_pieces <= 11 && CountBits(pos->w_bishop) == 1 &&
      CountBits(pos->b_bishop) == 1 &&
      ((pos->w_bishop & dark_square_set) != 0) != ((pos->b_bishop & dark_square_set) != 0)) {
    int pawn_difference = pos->white_pawns - pos->black_pawns;
    if (pos->white_pieces == 3 && pos->black_pieces == 3 &&
        ((pos->white_pawns < 4 && pos->black_pawns < 4) || (pawn_difference < 2 && pawn_difference > -2)))
      h >>= 1;
    else if (pos->white_pieces == pos->black_pieces)
      h = pos->material_evaluation + ((h - pos->material_evaluation) >> 1);
  }

  // 14. A side that cannot win gets no more than the draw score.
  if (flags != (kWhiteCanWin | kBlackCanWin)) {
    if (!(flags & kWhiteCanWin) && h > draw) h = draw;
    if (!(flags & kBlackCanWin) && h < draw) h = draw;
  }

  // 15. Toward the fifty-move draw: fade linearly to the draw score, and hold it
  // there from 101 reversible plies on (the linear form would flip the sign).
  const unsigned reversible = ctx->ply_state[ply].reversible_plies;
  if (reversible > 80) h = reversible >= 101 ? draw : static_cast<int>(101 - reversible) * h / 20 + draw;

  // 16. The margins follow the largest changes seen.
  int piece_change = h - before_pieces, positional = h - pos->material_evaluation;
  if (piece_change < 0) piece_change = -piece_change;
  if (positional < 0) positional = -positional;
  if (piece_change > lazy_margin) lazy_margin = piece_change;
  if (positional > positional_margin) positional_margin = positional;
  return wtm ? h : -h;
}
