#include "search/search.h"

#include <algorithm>

#include "core/attacks.h"
#include "core/context.h"
#include "core/draw.h"
#include "core/keys.h"
#include "core/makemove.h"
#include "interface/interrupt.h"
#include "interface/poll.h"
#include "search/eval/evaluate.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/movepick.h"
#include "search/quiesce.h"
#include "search/status.h"
#include "search/timecontrol.h"
#include "tablebase/probe.h"

int32_t check_extension = 60;
int32_t onerep_extension = 45;
int32_t recapture_extension = 45;
int32_t pushpp_extension = 45;
int32_t mate_threat_extension = 45;
int32_t null_reduction_min = 180;
int32_t null_reduction_max = 240;

void WriteTerminalLine(SearchContext* ctx, int ply, int tail_kind) {
  VariationLine& parent = ctx->ply_lines[ply - 1];
  parent.moves[ply - 1] = ctx->move_at_ply[ply - 1];
  parent.pathl = static_cast<uint8_t>(ply - 1);
  parent.tail_kind = static_cast<uint8_t>(tail_kind);
  parent.found_depth = static_cast<uint8_t>(current_iteration);
}

void CopyLineToParent(SearchContext* ctx, int ply) {
  const VariationLine& line = ctx->ply_lines[ply];
  VariationLine& parent = ctx->ply_lines[ply - 1];
  for (int i = ply; i <= line.pathl; i++) parent.moves[i] = line.moves[i];
  parent.moves[ply - 1] = ctx->move_at_ply[ply - 1];
  parent.pathl = line.pathl;
  parent.tail_kind = line.tail_kind;
  parent.found_depth = line.found_depth;
}

bool IsMovePoolFull(const SearchContext* ctx, int ply) {
  return ctx->list_marks[ply] + kMaxMovesPerPosition > &ctx->move_pool[kMovePoolScratch];
}

namespace {

inline bool IsKingAttacked(const SearchContext* ctx, int side) {
  const BoardState& b = ctx->current_board;
  return IsSquareUnderAttack(&b, side ? b.white_king : b.black_king, side ^ 1) != 0;
}

inline int PieceUnits(const SearchContext* ctx, int side) {
  return side ? ctx->current_board.white_pieces : ctx->current_board.black_pieces;
}

// Draw value of a tablebase draw, one point towards the side with more material.
int TablebaseDrawValue(const SearchContext* ctx, int wtm) {
  int own = wtm ? ctx->current_board.material_evaluation : -ctx->current_board.material_evaluation;
  int value = side_draw_score[wtm];
  if (own > 0) value += 1;
  if (own < 0) value -= 1;
  return value;
}

// The clock check, once every time_check_interval nodes: waiting input is read and the
// time looked at. True when the search is to stop.
bool IsStoppedAtClockCheck(SearchContext* ctx, int ply) {
  ctx->nodes_to_clock_check = time_check_interval;
  if (IsInputWaiting()) PollInputDuringSearch(ply);
  if (!IsTimeToStop(ctx, 0)) return false;
  time_out_count++;
  stop_search_now = 1;
  return true;
}

// The table's verdict: true with the node's value when an entry decides the node; an
// entry showing that a null move would fail clears do_null.
inline bool IsDecidedByTable(SearchContext* ctx, int ply, int depth, int wtm, int* alpha, int* beta,
                             int* threat, int* do_null, int* value) {
  switch (ProbeTransTable(ctx, ply, depth, wtm, alpha, beta, threat)) {
    case kTableLowerCut: *value = *beta; return true;
    case kTableUpperCut: *value = *alpha; return true;
    case kTableExact:
      if (*alpha < *beta) WriteTerminalLine(ctx, ply, kTailTableHit);
      *value = *alpha;
      return true;
    case kTableExactTb:
      if (*alpha < *beta) WriteTerminalLine(ctx, ply, kTailTablebase);
      *value = *alpha;
      return true;
    case kTableAvoidNull: *do_null = 0; return false;
    default: return false;
  }
}

// The tablebases are probed within the iteration's depth, without castling rights, after
// a capture or a promotion or next to the root.
inline bool IsTablebaseNode(const SearchContext* ctx, int ply) {
  const PlyState& state = ctx->ply_state[ply];
  return ply <= current_iteration && ctx->current_board.TotalPieces <= search_tb_men_limit &&
         state.white_castling + state.black_castling == 0 &&
         (IsCaptureOrPromotion(ctx->move_at_ply[ply - 1]) || ply < 3);
}

// True with the node's value when the tablebases know the position; the value is stored
// as exact.
bool IsDecidedByTablebase(SearchContext* ctx, int ply, int wtm, int beta, int threat, int* value) {
  ctx->tb_probes++;
  int score = 0;
  if (!ProbeTbScore(ctx, ply, wtm, &score)) return false;
  ctx->tb_hits++;
  if (score > kMateThreshold)
    *value = score + 1 - ply;
  else if (score < -kMateThreshold)
    *value = score + ply;
  else if (score == 0)
    *value = TablebaseDrawValue(ctx, wtm);
  else
    *value = score;
  if (*value < beta) WriteTerminalLine(ctx, ply, kTailTablebase);
  ctx->ply_lines[ply].pathl = 0;
  StoreTransTable(ctx, ply, kTbExactDepth, wtm, kBoundExact, *value, threat);
  return true;
}

// The null move, tried by a side with pieces (with few, only short of seven plies): the
// side to move passes and a reduced search asks whether the opponent still stays below
// beta. True with the node's value when that cuts the node off (or the search stopped);
// a null move mated at once sets the mate threat.
inline bool IsCutByNullMove(SearchContext* ctx, int beta, int wtm, int depth, int plain_depth, int ply,
                            int* threat, int* value) {
  const int units = PieceUnits(ctx, wtm);
  if (units == 0 || (units <= 9 && plain_depth >= 420)) return false;
  ctx->move_at_ply[ply] = 0;
  const int reduction = plain_depth > 360 && units > 9 ? null_reduction_max : null_reduction_min;
  if (reduction == 0) return false;
  const PlyState& state = ctx->ply_state[ply];
  PlyState& next = ctx->ply_state[ply + 1];
  next = state;
  next.reversible_plies++;
  const uint64_t saved_key = ctx->current_board.hash_key;
  if (state.ep_square) {
    ctx->current_board.hash_key ^= en_passant_keys[state.ep_square];
    next.ep_square = 0;
  }
  const int null_depth = depth - reduction;
  int null_value = null_depth >= kPly
                       ? -SearchAlphaBeta(ctx, -beta, -beta + 1, wtm ^ 1, null_depth, ply + 1, 0, 0)
                       : -SearchCaptures(ctx, -beta, -beta + 1, wtm ^ 1, ply + 1);
  ctx->current_board.hash_key = saved_key;
  if (stop_search_now) {
    *value = 0;
    return true;
  }
  if (null_value >= beta) {
    StoreTransTable(ctx, ply, depth, wtm, kBoundLower, null_value, *threat);
    *value = null_value;
    return true;
  }
  if (null_value == ply - 32766) *threat = 1;
  return false;
}

// The node is searched with the root's window (on the principal variation).
inline bool HasRootWindow(int alpha, int beta, int ply) {
  return (ply & 1) ? alpha == root_window_alpha && beta == root_window_beta
                   : alpha == -root_window_beta && beta == -root_window_alpha;
}

// Internal iterative deepening: a search two plies shallower finds the move to try first
// where the table has none. False when the search stopped meanwhile.
bool FindFirstMoveByShallowSearch(SearchContext* ctx, int alpha, int beta, int wtm, int depth, int ply) {
  ctx->move_at_ply[ply] = 0;
  const int iid_depth = depth - 120;
  auto search_here = [&](int a) {
    return iid_depth >= kPly ? SearchAlphaBeta(ctx, a, beta, wtm, iid_depth, ply, 1, 0)
                             : SearchCaptures(ctx, a, beta, wtm, ply);
  };
  int value = search_here(alpha);
  if (value <= alpha) value = search_here(-32768);
  if (stop_search_now) return false;
  if (value >= beta) {
    ctx->table_move[ply] = ctx->move_at_ply[ply];
  } else if (ctx->ply_lines[ply - 1].pathl >= ply) {
    ctx->table_move[ply] = ctx->ply_lines[ply - 1].moves[ply];
  }
  ctx->list_marks[ply + 1] = ctx->list_marks[ply];
  ctx->next_status[ply].phase = 1;
  return true;
}

// What a move is extended by, at most one ply: a mate threat, a check, a recapture of
// equal value on the square of the previous capture (not twice in a row; `*recapture`
// tells the child), a pawn to its seventh or second rank, the only evasion.
inline int ExtendMove(SearchContext* ctx, PackedMove move, PackedMove previous, int threat, bool gives_check,
                      bool only_evasion, int after_recapture, int* recapture) {
  int extension = 0;
  if (threat) {
    ctx->ext_mate++;
    extension = mate_threat_extension;
  }
  if (gives_check) {
    ctx->ext_chk++;
    extension += check_extension;
  }
  *recapture = 0;
  if (extension == 0 && MoveCaptured(previous) && MoveTo(previous) == MoveTo(move) && !after_recapture &&
      (capture_order_values[MoveCaptured(previous)] == capture_order_values[MoveCaptured(move)] ||
       MovePromote(previous))) {
    ctx->ext_cap++;
    extension = recapture_extension;
    *recapture = 1;
  }
  if (MovePiece(move) == kPawn && IsPushExtensionSquare(MoveTo(move))) {
    ctx->ext_pp++;
    extension += pushpp_extension;
  }
  if (only_evasion) {
    ctx->ext_1rep++;
    extension += onerep_extension;
  }
  return std::min(extension, kPly);
}

// Far beyond the iteration depth extensions taper off: from twice that depth down to none
// at four times.
inline int TaperExtension(int extension, int ply, int iteration) {
  if (ply <= 2 * iteration) return extension;
  return ply > 4 * iteration ? 0 : extension * (4 * iteration - ply) / (2 * iteration);
}

// The child's score: a full window for the first move; the others a null window first,
// searched again in full when they land inside. Below one ply only captures are searched,
// unless the move gives check.
inline int SearchChild(SearchContext* ctx, int alpha, int beta, int wtm, int new_depth, int ply,
                       bool gives_check, int recapture, bool first_move) {
  auto search_child = [&](int a, int b) {
    if (new_depth < kPly && !gives_check) return -SearchCaptures(ctx, -b, -a, wtm ^ 1, ply + 1);
    return -SearchAlphaBeta(ctx, -b, -a, wtm ^ 1, new_depth, ply + 1, 1, recapture);
  };
  if (first_move) return search_child(alpha, beta);
  int value = search_child(alpha, alpha + 1);
  if (value > alpha && value < beta) value = search_child(alpha, beta);
  return value;
}

}  // namespace

int SearchAlphaBeta(SearchContext* ctx, int alpha, int beta, int wtm, int depth, int ply, int do_null,
                    int after_recapture) {
  ctx->nodes++;
  if (--ctx->nodes_to_clock_check <= 0 && IsStoppedAtClockCheck(ctx, ply)) return 0;
  if (ply >= kMaxPly) return beta;

  if (IsRepeatedInSearch(ctx, ply)) {
    int score = side_draw_score[wtm];
    if (score < beta) WriteTerminalLine(ctx, ply, kTailPlain);
    return score;
  }

  // Check chains may hand down less than one ply: it counts as none.
  const int plain_depth = std::max(depth, 0);
  int threat = 0;
  int value;
  if (IsDecidedByTable(ctx, ply, plain_depth, wtm, &alpha, &beta, &threat, &do_null, &value)) return value;
  if (IsTablebaseNode(ctx, ply) && IsDecidedByTablebase(ctx, ply, wtm, beta, threat, &value)) return value;

  if (IsMovePoolFull(ctx, ply)) return SearchCaptures(ctx, alpha, beta, wtm, ply);

  const bool in_check = ctx->check_flags[ply] != 0;
  ctx->check_flags[ply + 1] = 0;
  ctx->list_marks[ply + 1] = ctx->list_marks[ply];
  const int initial_alpha = alpha;

  if (do_null && !in_check && IsCutByNullMove(ctx, beta, wtm, depth, plain_depth, ply, &threat, &value))
    return value;

  ctx->next_status[ply].phase = 1;
  if (ctx->table_move[ply] == 0 && do_null && plain_depth >= 180 && HasRootWindow(alpha, beta, ply) &&
      !FindFirstMoveByShallowSearch(ctx, alpha, beta, wtm, depth, ply))
    return 0;

  int searched = 0;
  const PackedMove previous = ctx->move_at_ply[ply - 1];
  const int iteration = current_iteration;
  for (;;) {
    int code = in_check ? SelectEvasionMove(ctx, ply, wtm) : SelectStagedMove(ctx, ply, wtm);
    if (code == 0) break;
    const PackedMove move = ctx->move_at_ply[ply];
    ApplyMove(ctx, ply, move, wtm);
    // Moves from the table are not generated here: in check they are tested too.
    if ((!in_check || code == 1) && IsKingAttacked(ctx, wtm)) {
      ctx->nodes++;
      RetractMove(ctx, ply, move, wtm);
      continue;
    }
    const bool gives_check = IsKingAttacked(ctx, wtm ^ 1);
    ctx->check_flags[ply + 1] = gives_check ? 1 : 0;
    const bool only_evasion =
        in_check && searched == 0 && ctx->list_marks[ply + 1] - ctx->list_marks[ply] == 1;
    int recapture;
    const int extension = TaperExtension(
        ExtendMove(ctx, move, previous, threat, gives_check, only_evasion, after_recapture, &recapture), ply,
        iteration);
    value = SearchChild(ctx, alpha, beta, wtm, depth + extension - kPly, ply, gives_check, recapture,
                        searched == 0);
    if (stop_search_now) {
      RetractMove(ctx, ply, move, wtm);
      return 0;
    }
    if (value > alpha) {
      if (value >= beta) {
        UpdateHistoryAndKillers(ctx, ply, plain_depth, wtm, move);
        RetractMove(ctx, ply, move, wtm);
        StoreTransTable(ctx, ply, depth, wtm, kBoundLower, value, threat);
        ctx->cutoffs++;
        if (searched == 0) ctx->first_move_cutoffs++;
        return value;
      }
      alpha = value;
    }
    searched++;
    RetractMove(ctx, ply, move, wtm);
  }

  if (searched == 0) {
    int score = in_check ? ply - kMateScore : side_draw_score[wtm];
    if (alpha <= score && score < beta) WriteTerminalLine(ctx, ply, kTailPlain);
    return score;
  }
  if (alpha > initial_alpha) {
    CopyLineToParent(ctx, ply);
    UpdateHistoryAndKillers(ctx, ply, plain_depth, wtm, ctx->ply_lines[ply].moves[ply]);
    StoreTransTable(ctx, ply, depth, wtm, kBoundExact, alpha, threat);
  } else {
    StoreTransTable(ctx, ply, depth, wtm, kBoundUpper, alpha, threat);
  }
  return alpha;
}
