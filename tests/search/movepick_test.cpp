/*
 * Checks the order in which moves are handed out at a node. Each selection test copies the
 * position from ply 0 to ply 1, resets the move list mark, clears history and killers, sets the
 * table move and killers, and then drains the selector. The returned code names the stage: 1 table
 * move, 3 good capture, 4 and 5 killers, 8 and 9 history moves, 10 the remaining moves, 0 the end.
 * The last test covers the updates that feed the history and killer stages.
 */
#include "search/movepick.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "core/context.h"
#include "core/movegen.h"
#include "search_helpers.h"

namespace {

struct HandedOut {
  int code;
  PackedMove move;
};

// Restarts the node at phase 1 and collects each code with the move the selector left in
// move_at_ply. The guard ends the loop after 300 calls if code 0 never comes.
std::vector<HandedOut> DrainNode(SearchContext* ctx, int ply, int side, bool in_check) {
  std::vector<HandedOut> out;
  ctx->next_status[ply].phase = 1;
  for (int guard = 0; guard < 300; guard++) {
    int code = in_check ? SelectEvasionMove(ctx, ply, side) : SelectStagedMove(ctx, ply, side);
    if (code == 0) break;
    out.push_back({code, ctx->move_at_ply[ply]});
  }
  return out;
}

// table_move is not cleared here, so a selection test must set its own or it inherits the previous
// one.
void ClearOrdering(SearchContext* ctx) {
  std::memset(ctx->white_history, 0, sizeof ctx->white_history);
  std::memset(ctx->black_history, 0, sizeof ctx->black_history);
  std::memset(ctx->killer_pair, 0, sizeof ctx->killer_pair);
}

TEST(MoveSelection, StagedOrder) {
  SetUpTestPosition("4k3/3p4/8/5n2/4P3/8/P6P/1N1QK3 w");
  SearchContext* ctx = search_context;
  ctx->ply_state[1] = ctx->ply_state[0];
  ctx->list_marks[1] = ctx->move_pool;
  ClearOrdering(ctx);
  const PackedMove table = PackMove(B1, C3, kKnight);
  const PackedMove killer1 = PackMove(A2, A3, kPawn);
  const PackedMove killer2 = PackMove(H2, H3, kPawn);
  ctx->table_move[1] = table;
  ctx->killer_pair[1][0] = killer1;
  ctx->killer_pair[1][1] = killer2;
  const PackedMove history[] = {PackMove(D1, D2, kQueen), PackMove(D1, D3, kQueen), PackMove(D1, D4, kQueen),
                                PackMove(D1, E2, kQueen), PackMove(D1, F3, kQueen)};
  int value = 500;
  for (PackedMove m : history) {
    // The low 12 bits hold the from and to squares and index the history. Values run from 500 down
    // to 100, so the fifth move, d1f3, misses the history stage and must turn up among the rest.
    ctx->white_history[m & 4095] = value;
    value -= 100;
  }
  ctx->white_history[killer1 & 4095] = 9999;  // a killer never comes back in the history stage

  std::vector<HandedOut> got = DrainNode(ctx, 1, 1, false);
  const HandedOut expected[] = {
      {1, table},
      {3, PackMove(E4, F5, kPawn, kKnight)},  // pawn takes knight: good without an exchange test
      {4, killer1},
      {5, killer2},
      {8, history[0]},
      {9, history[1]},
      {9, history[2]},
      {9, history[3]},                        // at most four history moves
      {10, PackMove(D1, D7, kQueen, kPawn)},  // the losing capture comes back first among the rest
  };
  ASSERT_GT(got.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); i++) {
    EXPECT_EQ(got[i].code, expected[i].code) << i;
    EXPECT_EQ(got[i].move, expected[i].move) << i;
  }
  // Everything else follows in generation order, each move once.
  PackedMove all[256];
  // An independent list, captures first and then quiet moves, to compare with what the selector
  // gave out.
  PackedMove* end = ListQuietMoves(ctx, 1, 1, ListCaptureMoves(ctx, 1, 1, all));
  std::set<PackedMove> seen;
  // A failed insert means a move was handed out twice; the size check after the loop then shows
  // that none was lost.
  for (const HandedOut& h : got) EXPECT_TRUE(seen.insert(h.move).second) << h.move;
  EXPECT_EQ(seen.size(), static_cast<size_t>(end - all));
  std::vector<PackedMove> rest;
  for (PackedMove* m = all; m < end; m++)
    if (!IsCaptureOrPromotion(*m) && *m != table && *m != killer1 && *m != killer2 && *m != history[0] &&
        *m != history[1] && *m != history[2] && *m != history[3])
      rest.push_back(*m);
  // Checked with ASSERT because the loop below indexes got by this size.
  ASSERT_EQ(got.size(), std::size(expected) + rest.size());
  for (size_t i = 0; i < rest.size(); i++) {
    EXPECT_EQ(got[std::size(expected) + i].code, 10);
    EXPECT_EQ(got[std::size(expected) + i].move, rest[i]);
  }
}

TEST(MoveSelection, CaptureTableMoveIsNotRepeated) {
  SetUpTestPosition("4k3/3p4/8/5n2/4P3/8/P6P/1N1QK3 w");
  SearchContext* ctx = search_context;
  ctx->ply_state[1] = ctx->ply_state[0];
  ctx->list_marks[1] = ctx->move_pool;
  ClearOrdering(ctx);
  const PackedMove table = PackMove(E4, F5, kPawn, kKnight);
  ctx->table_move[1] = table;
  ctx->killer_pair[1][0] = PackMove(B1, D2, kKnight);  // plausible: d2 is empty
  ctx->killer_pair[1][1] = PackMove(C1, D2, kBishop);  // no bishop on c1: skipped
  std::vector<HandedOut> got = DrainNode(ctx, 1, 1, false);
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0].code, 1);
  EXPECT_EQ(got[0].move, table);
  EXPECT_EQ(got[1].code, 4);  // no good capture is left
  EXPECT_EQ(got[1].move, PackMove(B1, D2, kKnight));
  // The second killer has no bishop to move, so its stage is passed over instead of returning code
  // 5.
  EXPECT_NE(got[2].code, 5);
  int table_count = 0;
  for (const HandedOut& h : got) table_count += h.move == table;
  EXPECT_EQ(table_count, 1);
}

TEST(MoveSelection, EvasionsTableMoveFirstThenByKey) {
  // White king in check from the rook on e8; the rook on a8 can take it.
  SetUpTestPosition("R3r1k1/8/8/8/8/8/8/4K3 w");
  SearchContext* ctx = search_context;
  ctx->ply_state[1] = ctx->ply_state[0];
  ctx->list_marks[1] = ctx->move_pool;
  ClearOrdering(ctx);
  const PackedMove table = PackMove(E1, D2, kKing);
  ctx->table_move[1] = table;
  // This killer gets no stage of its own: in check, the moves after the table move share code 10.
  ctx->killer_pair[1][0] = PackMove(E1, F1, kKing);
  std::vector<HandedOut> got = DrainNode(ctx, 1, 1, true);
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0].code, 1);
  EXPECT_EQ(got[0].move, table);
  EXPECT_EQ(got[1].code, 10);
  EXPECT_EQ(got[1].move, PackMove(A8, E8, kRook, kRook));  // the capture of the checker leads
  for (size_t i = 1; i < got.size(); i++) {
    EXPECT_EQ(got[i].code, 10);
    EXPECT_NE(got[i].move, table);
  }
}

TEST(MoveSelection, HistoryAndKillers) {
  EnsureEngineInitialised();
  SearchContext* ctx = search_context;
  ClearOrdering(ctx);
  const PackedMove quiet = PackMove(G1, F3, kKnight);
  const PackedMove other = PackMove(B1, C3, kKnight);
  UpdateHistoryAndKillers(ctx, 5, 120, 1, quiet);
  // The bonus is the depth squared, here 14400, and goes to the moving side's table only.
  EXPECT_EQ(ctx->white_history[quiet & 4095], 120 * 120);
  EXPECT_EQ(ctx->black_history[quiet & 4095], 0);
  EXPECT_EQ(ctx->killer_pair[5][0], quiet);
  UpdateHistoryAndKillers(ctx, 5, 60, 1, quiet);  // the same killer does not shift
  EXPECT_EQ(ctx->killer_pair[5][1], 0u);
  UpdateHistoryAndKillers(ctx, 5, 60, 1, other);
  EXPECT_EQ(ctx->killer_pair[5][0], other);
  EXPECT_EQ(ctx->killer_pair[5][1], quiet);
  // A capture or promotion changes neither table.
  UpdateHistoryAndKillers(ctx, 5, 600, 1, PackMove(E4, D5, kPawn, kPawn));
  UpdateHistoryAndKillers(ctx, 5, 600, 1, PackMove(E7, E8, kPawn, 0, kQueen));
  EXPECT_EQ(ctx->killer_pair[5][0], other);
  // Packing the move without its captured piece gives the same low 12 bits, so this reads the
  // counter the capture would have raised.
  EXPECT_EQ(ctx->white_history[PackMove(E4, D5, kPawn) & 4095], 0);
  // Counters saturate instead of wrapping.
  ctx->white_history[quiet & 4095] = INT32_MAX - 10;
  // The bonus of 3600 * 3600 = 12960000 is far more than the 10 left before the limit.
  UpdateHistoryAndKillers(ctx, 6, 3600, 1, quiet);
  EXPECT_EQ(ctx->white_history[quiet & 4095], INT32_MAX);
  ClearOrdering(ctx);
}

}  // namespace
