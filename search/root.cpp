/*
 * Runs the first ply of the search, with the root at ply 1 and the opponent's replies at ply 2.
 * RankRootMoves must come first: it fills root_move_list with the legal moves, ordered by a
 * capture search. SearchEachRootMove then draws moves one by one from SelectRootMove, searches
 * them and passes each improvement to AdoptNewRootBest. That call reorders the list while it is
 * being walked, so progress is kept in flags on the entries and not in a position. The best line
 * is collected in ply_lines[0].
 */
#include "search/root.h"

#include <cstdio>
#include <cstring>

#include "core/attacks.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/game_state.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/notation.h"
#include "core/printer.h"
#include "core/settings.h"
#include "search/iterate.h"
#include "search/movepick.h"
#include "search/output.h"
#include "search/quiesce.h"
#include "search/search.h"
#include "search/status.h"
#include "search/timecontrol.h"
#include "tablebase/probe.h"

RootMoveEntry root_move_list[256];
int32_t root_move_count = 0;
int32_t obvious_move_found = 0;
int32_t root_move_filter = 0;
int32_t root_tb_swindle = 0;
int32_t root_tb_stop_blocked = 0;

namespace {

inline bool IsKingAttacked(const SearchContext* ctx, int side) {
  const BoardState& b = ctx->current_board;
  return IsSquareUnderAttack(&b, side ? b.white_king : b.black_king, side ^ 1) != 0;
}

// Reads the rights at ply 1 even when a root move is on the board. That is enough for the
// positions after it, since castling rights can be lost but not regained.
inline bool RootHasNoCastling(const SearchContext* ctx) {
  return ctx->ply_state[1].white_castling + ctx->ply_state[1].black_castling == 0;
}

inline bool PassesRootFilter(PackedMove move) {
  if (root_move_filter > 0) return move == static_cast<PackedMove>(root_move_filter);
  if (root_move_filter < 0) return move != static_cast<PackedMove>(-root_move_filter);
  return true;
}

// Moves skipped by the root filter count too, because SelectRootMove flags them in the same way.
inline int CountHandedOut() {
  int count = 0;
  for (int i = 0; i < root_move_count; i++)
    if (root_move_list[i].search_flags & kRootHandedOut) count++;
  return count;
}

}  // namespace

void RankRootMoves(int wtm) {
  SearchContext* ctx = search_context;
  BoardState& board = ctx->current_board;
  PackedMove moves[256];
  int scores[256];
  root_tb_swindle = 0;
  obvious_move_found = 0;
  int win_bound = 0;
  if (tablebase_men_limit && board.TotalPieces <= tablebase_men_limit && RootHasNoCastling(ctx)) {
    int score = 0;
    if (ProbeTbScore(ctx, 1, wtm, &score)) {
      int material = wtm ? board.material_evaluation : -board.material_evaluation;
      // A drawn root with more material on the own side: the loop below then drops moves whose
      // probed reply is no longer a draw.
      if (swindle_enabled && score == side_draw_score[wtm] && material > 0) root_tb_swindle = 1;
      // The win as the opponent sees it one ply later. A score of 32700 gives -32701: a move
      // answered by -32699 is dropped as slower, one answered by -32701 stays.
      if (score > kMateThreshold) win_bound = -1 - score;
    }
  }
  // The root moves live in a local array, so the capture searches from ply 2 can use the pool from
  // its start.
  ctx->list_marks[1] = ctx->move_pool;
  ctx->list_marks[2] = ctx->move_pool;
  PackedMove* end = ListCaptureMoves(ctx, 1, wtm, moves);
  end = ListQuietMoves(ctx, 1, wtm, end);
  int count = static_cast<int>(end - moves);
  for (int i = 0; i < count; i++) {
    const PackedMove move = moves[i];
    // Illegal and dropped moves keep this score, sort to the end and are cut off by the count loop
    // after the sort.
    scores[i] = -4000000;
    ApplyMove(ctx, 1, move, wtm);
    if (!IsKingAttacked(ctx, wtm)) {
      // The line copied up from ply 2 takes its first move from here, so this must be set before
      // the capture search.
      ctx->move_at_ply[1] = move;
      bool keep = true;
      if (board.TotalPieces <= tablebase_men_limit && RootHasNoCastling(ctx) && (root_tb_swindle || win_bound)) {
        int reply = 0;
        if (ProbeTbScore(ctx, 2, wtm ^ 1, &reply)) {
          const int other_draw = side_draw_score[wtm ^ 1];
          if (root_tb_swindle && reply != other_draw) keep = false;
          if (win_bound && win_bound > other_draw && reply < win_bound) keep = false;
          if (win_bound && win_bound < other_draw && reply > win_bound) keep = false;
        }
      }
      if (keep) {
        scores[i] = -SearchCaptures(ctx, -32768, 32768, wtm ^ 1, 2);
        // The first move of the saved line goes to the front whatever its capture score, as the
        // bonus exceeds any search score.
        if ((move & 0x1FFFFF) == (saved_line.moves[1] & 0x1FFFFF)) scores[i] += 2000000;
        if (MovePromote(move) && MovePromote(move) != kQueen) scores[i] -= 50;
      }
    }
    RetractMove(ctx, 1, move, wtm);
  }
  SortMovesByKey(moves, scores, count);
  while (count > 0 && scores[count - 1] <= -3000000) count--;
  root_move_count = count;
  // The bonus comes off again so that the obvious-move test sees the real score: 2000035 becomes
  // 35.
  if (count > 0 && scores[0] > 1000000) scores[0] -= 2000000;
  // The obvious-move test compares the two best scores, so it needs two moves.
  if (count >= 2 && scores[0] > scores[1] + 200 &&
      ((MoveTo(moves[0]) == MoveTo(recent_opponent_move) && MoveCaptured(moves[0]) == MovePiece(recent_opponent_move) &&
        MoveCaptured(moves[0]) != 0) ||
       scores[0] < 100))
    obvious_move_found = 1;
  if (display_class_mask & kShowPly1Evaluations) {
    PrintForClass(kShowPly1Evaluations, "%d moves at root\n", count);
    PrintForClass(kShowPly1Evaluations, "        move   score\n");
    for (int i = 0; i < count; i++) {
      PrintForClass(kShowPly1Evaluations, "%12s", FormatMoveText(ctx, moves[i], 1, wtm));
      PrintForClass(kShowPly1Evaluations, "%8d\n", scores[i]);
    }
  }
  root_tb_stop_blocked = 0;
  if (win_bound) {
    root_tb_stop_blocked = 1;
    for (int i = 0; i < count; i++) {
      ApplyMove(ctx, 1, moves[i], wtm);
      bool meets = false;
      if (board.TotalPieces <= tablebase_men_limit && RootHasNoCastling(ctx)) {
        int reply = 0;
        int found = ProbeTbScore(ctx, 2, wtm ^ 1, &reply);
        meets = found != side_draw_score[wtm ^ 1];
      }
      RetractMove(ctx, 1, moves[i], wtm);
      if (meets) {
        root_tb_stop_blocked = 0;
        break;
      }
    }
  }
  for (int i = 0; i < count; i++) {
    root_move_list[i].subtree_nodes = 0;
    root_move_list[i].candidate_move = moves[i];
    root_move_list[i].search_flags = 0;
  }
}

int SelectRootMove(SearchContext* ctx, int wtm) {
  if (int stop = IsTimeToStop(ctx, 1)) {
    time_out_count += stop;
    return 0;
  }
  // With a single move there is nothing to choose, so the search stops once iteration 4 is past,
  // except when the analysis itself is wanted or the opponent's time is used.
  if (!in_annotation && !ponder_search_active && !book_search_active && root_move_count == 1 &&
      current_iteration > 4) {
    stop_search_now = 1;
    return 0;
  }
  // If the first move handed out did not raise alpha and has no fail-high stage set, the other
  // moves are not tried. With alpha 20 and a first value of 5 the running alpha stays 20, and
  // SearchEachRootMove returns 20 at once.
  if (CountHandedOut() == 1 && (root_move_list[0].search_flags & kRootHandedOut) &&
      root_running_alpha == root_window_alpha && !(root_move_list[0].search_flags & kRootFailHighBits))
    return 0;
  // The scan restarts at the front each time, because AdoptNewRootBest may have shifted the
  // entries since the last call. The flags travel with the entries, so no move is skipped or
  // repeated. A new iteration needs kRootHandedOut cleared first.
  for (int i = 0; i < root_move_count; i++) {
    RootMoveEntry& entry = root_move_list[i];
    if (entry.search_flags & kRootHandedOut) continue;
    if (!PassesRootFilter(entry.candidate_move)) {
      entry.search_flags |= kRootHandedOut;
      continue;
    }
    ctx->move_at_ply[1] = entry.candidate_move;
    ctx->root_index = i;
    entry.search_flags |= kRootHandedOut;
    if (ctx->nodes > static_cast<uint64_t>(noise_threshold) && (display_class_mask & kShowPly1Moves)) {
      std::snprintf(ctx->root_count_text, sizeof ctx->root_count_text, "%d/%d", i + 1, root_move_count);
      last_clock_reading = GetClockTime(clock_kind);
      std::snprintf(ctx->searching_move_san, sizeof ctx->searching_move_san, "%s",
                    FormatMoveText(ctx, entry.candidate_move, 1, wtm));
      PrintRootProgressLine(ctx, last_clock_reading - search_start_time);
    }
    return 11;
  }
  return 0;
}

int SearchEachRootMove(SearchContext* ctx, int alpha, int beta, int wtm, int depth) {
  ctx->check_flags[2] = 0;
  ctx->check_flags[1] = IsKingAttacked(ctx, wtm) ? 1 : 0;
  ctx->list_marks[1] = ctx->move_pool;
  ctx->list_marks[2] = ctx->move_pool;
  bool first = true;
  bool any_searched = false;
  while (SelectRootMove(ctx, wtm)) {
    const PackedMove move = ctx->move_at_ply[1];
    ApplyMove(ctx, 1, move, wtm);
    any_searched = true;
    int extension = 0;
    if (IsKingAttacked(ctx, wtm ^ 1)) {
      ctx->check_flags[2] = 1;
      ctx->ext_chk++;
      extension += check_extension;
    } else {
      ctx->check_flags[2] = 0;
    }
    if (MovePiece(move) == kPawn && IsPushExtensionSquare(MoveTo(move))) {
      ctx->ext_pp++;
      extension += pushpp_extension;
    }
    // A move gains at most one ply: check 60 plus push 45 is cut to 60, so a depth of 300 stays
    // 300 for the child, against 240 without extension.
    if (extension > kPly) extension = kPly;
    const uint64_t nodes_before = ctx->nodes;
    const int new_depth = depth + extension - kPly;
    auto search_child = [&](int a, int b) {
      if (new_depth >= kPly) return -SearchAlphaBeta(ctx, -b, -a, wtm ^ 1, new_depth, 2, 1, 0);
      return -SearchCaptures(ctx, -b, -a, wtm ^ 1, 2);
    };
    int value;
    if (first) {
      value = search_child(alpha, beta);
      first = false;
    } else {
      // Later moves only have to be shown no better than alpha. With a window of 20 to 60 they are
      // tried at 20 to 21, and a value such as 35 is searched again in full to get its exact
      // score.
      value = search_child(alpha, alpha + 1);
      if (value > alpha && value < beta && !stop_search_now) value = search_child(alpha, beta);
    }
    // The value of an interrupted search means nothing, so it is dropped before it can touch the
    // list or the line.
    if (stop_search_now) {
      RetractMove(ctx, 1, move, wtm);
      return alpha;
    }
    // This must precede AdoptNewRootBest, which can move the entry away from root_index.
    root_move_list[ctx->root_index].subtree_nodes = ctx->nodes - nodes_before;
    if (value > alpha) {
      AdoptNewRootBest(ctx, value, beta);
      if (value >= beta) {
        UpdateHistoryAndKillers(ctx, 1, depth, wtm, move);
        RetractMove(ctx, 1, move, wtm);
        return value;
      }
      alpha = value;
      // SelectRootMove compares this with root_window_alpha to tell whether the first move held.
      root_running_alpha = value;
    }
    RetractMove(ctx, 1, move, wtm);
  }
  if (stop_search_now || time_out_count) return 0;
  if (!any_searched) {
    // Every move was filtered out: nothing is on the board, so the line stays empty
    // and the root alpha is kept.
    int score = ctx->check_flags[1] ? -32767 : side_draw_score[wtm];
    if (alpha <= score && score < beta) {
      VariationLine& line = ctx->ply_lines[0];
      line.pathl = 0;
      line.tail_kind = kTailPlain;
      line.found_depth = static_cast<uint8_t>(current_iteration);
    }
    return score;
  }
  UpdateHistoryAndKillers(ctx, 1, depth, wtm, ctx->ply_lines[1].moves[1]);
  return alpha;
}

// Expects the new best move to be still on the board, and leaves it there for the caller to take
// back.
void AdoptNewRootBest(SearchContext* ctx, int value, int beta) {
  output_above_noise = output_above_noise || ctx->nodes > static_cast<uint64_t>(noise_threshold);
  if (stop_search_now) return;
  best_move_depth = current_iteration;
  const PackedMove move = ctx->move_at_ply[1];
  for (int i = 1; i < root_move_count; i++) {
    if (root_move_list[i].candidate_move == move) {
      RootMoveEntry best = root_move_list[i];
      // Shifting keeps the order of the others: A B C D with D best becomes D A B C. The loop
      // starts at 1, so a best move already in front changes nothing and obvious_move_found
      // survives.
      for (int j = i; j > 0; j--) root_move_list[j] = root_move_list[j - 1];
      root_move_list[0] = best;
      obvious_move_found = 0;
      break;
    }
  }
  last_clock_reading = GetClockTime(clock_kind);
  VariationLine& line = ctx->ply_lines[1];
  if (value < beta) {
    // A child that hands up no line leaves an older one in this entry. If it does not begin with
    // this move, a line of one move replaces it.
    if (line.moves[1] != move || line.pathl < 1) {
      line.moves[1] = move;
      line.pathl = 1;
      line.tail_kind = kTailPlain;
      line.found_depth = static_cast<uint8_t>(current_iteration);
    }
    // The move on the board is taken back to print its line from the root.
    RetractMove(ctx, 1, move, search_root_side);
    PrintVariation(ctx, kThinkNewBest, search_root_side, last_clock_reading - search_start_time, value,
                   &line);
    ApplyMove(ctx, 1, move, search_root_side);
  } else if (move != line.moves[1]) {
    line.moves[1] = move;
    line.pathl = 1;
    line.tail_kind = kTailPlain;
    line.found_depth = static_cast<uint8_t>(current_iteration);
  }
  // Later root moves overwrite entry 1, so the best line is kept in entry 0.
  ctx->ply_lines[0] = line;
}
