/*
 * Hands out a node's moves one per call, so a cutoff can come before the later, costlier steps are
 * run. The phase in next_status[ply] remembers between calls where the node stands, and a node
 * starts at phase 1. Each list lies between list_marks[ply] and list_marks[ply + 1], and an entry
 * is zeroed once handed out, which is how later stages avoid repeating it. The update after a
 * cutoff feeds the killers and history counters that later selections read.
 */
#include "search/movepick.h"

#include <cstdint>
#include <cstdio>

#include "core/context.h"
#include "core/exchange.h"
#include "core/legality.h"
#include "core/movegen.h"
#include "core/printer.h"
#include "search/search.h"

namespace {

// Keys the moves of [first, last) for ordering: the table move gets -999999 and is
// cleared from the list; a capture of a more valuable man is keyed by the difference of
// values, any other by its static exchange. Answers the number of good moves.
int KeyCaptures(SearchContext* ctx, PackedMove* first, PackedMove* last, int wtm, PackedMove table_move,
                bool* found_table_move) {
  int good = 0;
  *found_table_move = false;
  // One key array serves every ply, so keys hold only until the sort that directly follows;
  // nothing may read them after another node has been keyed.
  int32_t* keys = ctx->order_keys;
  for (PackedMove* m = first; m < last; m++) {
    int32_t& key = keys[m - first];
    if (*m == table_move && table_move != 0) {
      // The lowest key sinks the cleared entry to the end of the sorted list, and the continue
      // keeps it out of the good count.
      key = -999999;
      *m = 0;
      *found_table_move = true;
      continue;
    }
    int attacker = capture_order_values[MovePiece(*m)];
    int victim = capture_order_values[MoveCaptured(*m)];
    // Taking a more valuable man needs no exchange calculation: with values 3 and 9 the key is 6.
    // Equal or less valuable victims go through the slower static exchange.
    if (attacker < victim) {
      key = victim - attacker;
      good++;
    } else {
      key = ComputeStaticExchange(&ctx->current_board, MoveFrom(*m), MoveTo(*m), wtm);
      // An even exchange counts as good. Good keys are therefore 0 or more and the rest negative,
      // so after sorting the good moves are exactly the first `good` entries.
      if (key >= 0) good++;
    }
  }
  return good;
}

inline int32_t* HistoryOf(SearchContext* ctx, int wtm) { return wtm ? ctx->white_history : ctx->black_history; }

// The first entry with the largest history counter above 0, or null.
PackedMove* FindBestHistoryMove(SearchContext* ctx, int ply, int wtm) {
  const int32_t* history = HistoryOf(ctx, wtm);
  PackedMove* best = nullptr;
  int32_t best_value = 0;
  for (PackedMove* m = ctx->list_marks[ply]; m < ctx->list_marks[ply + 1]; m++) {
    // The low 12 bits of the move index the counter. The strict comparison keeps the earliest of
    // equal moves and passes over moves whose counter is 0.
    if (*m && history[*m & 4095] > best_value) {
      best_value = history[*m & 4095];
      best = m;
    }
  }
  return best;
}

inline int HandOut(SearchContext* ctx, int ply, PackedMove* entry, int code) {
  ctx->move_at_ply[ply] = *entry;
  *entry = 0;
  return code;
}

// The next non-zero entry from the cursor.
int HandOutRest(SearchContext* ctx, int ply, MovePickState* state) {
  // The end mark is read afresh on each call, and the cursor moves past an entry before it is
  // handed out, so the next call resumes behind it.
  PackedMove* end = ctx->list_marks[ply + 1];
  while (state->cursor < end) {
    PackedMove* entry = state->cursor++;
    if (*entry) return HandOut(ctx, ply, entry, 10);
  }
  return 0;
}

inline bool IsKillerUsable(SearchContext* ctx, int ply, int wtm, PackedMove killer) {
  // A killer comes from another node of the same ply, so it has to be tested against this
  // position, and it is refused when it equals the table move.
  return killer != 0 && killer != ctx->table_move[ply] && IsMovePlausible(ctx, ply, wtm, killer);
}

}  // namespace

// Cases fall through until one yields a move, and the phase is advanced before returning so that
// the next call resumes at the right stage.
int SelectStagedMove(SearchContext* ctx, int ply, int wtm) {
  MovePickState* state = &ctx->next_status[ply];
  switch (state->phase) {
    case 1:
      state->phase = 2;
      if (ctx->table_move[ply]) {
        ctx->move_at_ply[ply] = ctx->table_move[ply];
        return 1;
      }
      [[fallthrough]];
    case 2: {
      PackedMove* first = ctx->list_marks[ply];
      PackedMove* last = ListCaptureMoves(ctx, ply, wtm, first);
      ctx->list_marks[ply + 1] = last;
      PackedMove table_move = ctx->table_move[ply];
      bool found = false;
      int good = KeyCaptures(ctx, first, last, wtm, table_move, &found);
      // A table move not found among the captures stays set, because phase 8 must still remove it
      // from the quiet moves.
      if (found) ctx->table_move[ply] = 0;  // handed out already, as a capture
      SortMovesByKey(first, ctx->order_keys, static_cast<int>(last - first));
      state->cursor = first;
      state->stage_count = good;
      state->phase = 3;
      [[fallthrough]];
    }
    case 3:
      // Only the good prefix is handed out here. Losing captures stay in the list as non-zero
      // entries and are picked up by the later stages.
      if (state->stage_count > 0) {
        state->stage_count--;
        return HandOut(ctx, ply, state->cursor++, 3);
      }
      state->phase = 4;
      [[fallthrough]];
    case 4: {
      state->phase = 5;
      // Killers are tried before the quiet moves are generated, so a cutoff by one of them saves
      // that work.
      PackedMove killer = ctx->killer_pair[ply][0];
      if (IsKillerUsable(ctx, ply, wtm, killer)) {
        ctx->move_at_ply[ply] = killer;
        return 4;
      }
      [[fallthrough]];
    }
    case 5: {
      state->phase = 6;
      PackedMove killer = ctx->killer_pair[ply][1];
      if (IsKillerUsable(ctx, ply, wtm, killer)) {
        ctx->move_at_ply[ply] = killer;
        return 5;
      }
      [[fallthrough]];
    }
    case 6:
      // Quiet moves are appended behind the captures and the end mark moves with them, so the node
      // still has one continuous list.
      ctx->list_marks[ply + 1] = ListQuietMoves(ctx, ply, wtm, ctx->list_marks[ply + 1]);
      state->phase = 8;
      [[fallthrough]];
    case 8: {
      // Counts the history move handed out in this phase. Phase 9 raises it to 2, 3 and 4, and at
      // 4 it switches to phase 10, so at most four moves come out by history.
      state->stage_count = 1;
      PackedMove table_move = ctx->table_move[ply];
      PackedMove killer1 = ctx->killer_pair[ply][0];
      PackedMove killer2 = ctx->killer_pair[ply][1];
      // Table move and killers were offered before this list was complete; clearing them here
      // prevents a second hand-out.
      for (PackedMove* m = ctx->list_marks[ply]; m < ctx->list_marks[ply + 1]; m++)
        if (*m && (*m == table_move || *m == killer1 || *m == killer2)) *m = 0;
      PackedMove* best = FindBestHistoryMove(ctx, ply, wtm);
      if (best) {
        state->phase = 9;
        return HandOut(ctx, ply, best, 8);
      }
      state->phase = 10;
      // History picks come from anywhere in the list, so the rest restarts at its beginning and
      // skips the zeroed entries.
      state->cursor = ctx->list_marks[ply];
      return HandOutRest(ctx, ply, state);
    }
    case 9: {
      PackedMove* best = FindBestHistoryMove(ctx, ply, wtm);
      if (best) {
        state->stage_count++;
        if (state->stage_count > 3) {
          state->phase = 10;
          state->cursor = ctx->list_marks[ply];
        }
        return HandOut(ctx, ply, best, 9);
      }
      state->phase = 10;
      state->cursor = ctx->list_marks[ply];
      return HandOutRest(ctx, ply, state);
    }
    case 10:
      return HandOutRest(ctx, ply, state);
    default:
      PrintForClass(kShowAlways, "oops!  next_status.phase is bad! [normal %d]\n", state->phase);
      return 0;
  }
}

int SelectEvasionMove(SearchContext* ctx, int ply, int wtm) {
  MovePickState* state = &ctx->next_status[ply];
  switch (state->phase) {
    case 1:
      // All evasions are generated at once, so the table move is given out first and its entry is
      // cleared only when phase 7 keys the list.
      ctx->list_marks[ply + 1] = ListEvasionMoves(ctx, ply, wtm, ctx->list_marks[ply]);
      if (ctx->table_move[ply]) {
        state->phase = 7;
        ctx->move_at_ply[ply] = ctx->table_move[ply];
        return 1;
      }
      [[fallthrough]];
    case 7: {
      PackedMove* first = ctx->list_marks[ply];
      PackedMove* last = ctx->list_marks[ply + 1];
      bool found = false;
      // The good count is ignored: every evasion is handed out in key order, with no separate
      // stage for losing ones.
      KeyCaptures(ctx, first, last, wtm, ctx->table_move[ply], &found);
      SortMovesByKey(first, ctx->order_keys, static_cast<int>(last - first));
      state->cursor = first;
      state->phase = 10;
      [[fallthrough]];
    }
    case 10:
      return HandOutRest(ctx, ply, state);
    default:
      std::printf("oops!  next_status.phase is bad! [evasion %d]\n", state->phase);
      return 0;
  }
}

void UpdateHistoryAndKillers(SearchContext* ctx, int ply, int depth, int wtm, PackedMove move) {
  if (IsCaptureOrPromotion(move)) return;
  // Counters saturate at the top of their range instead of wrapping.
  int32_t& counter = HistoryOf(ctx, wtm)[move & 4095];
  // The sum is formed in 64 bits so that it cannot overflow before the clamp. Depth 6 adds 36, so
  // deep cutoffs weigh far more than shallow ones.
  int64_t grown = static_cast<int64_t>(counter) + static_cast<int64_t>(depth) * depth;
  counter = grown > INT32_MAX ? INT32_MAX : static_cast<int32_t>(grown);
  // The pair never gets the same move twice from this update: with killers A and B, a cutoff by C
  // gives C and A, one by B gives B and A, and one by A changes nothing.
  if (ctx->killer_pair[ply][0] != move) {
    ctx->killer_pair[ply][1] = ctx->killer_pair[ply][0];
    ctx->killer_pair[ply][0] = move;
  }
}
