/*
 * Searches small positions with the deepening driver, or calls inner search functions directly,
 * and checks scores, best moves, node counts and the state left in the shared search context. The
 * expected mates are first proved by a brute-force solver built here on the move generators and on
 * playing and retracting moves, so they do not rest on the search under test. SearchToDepth wipes
 * tables and histories before it runs, so one search does not feed the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/attacks.h"
#include "core/context.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "search/iterate.h"
#include "search/root.h"
#include "search/status.h"
#include "search_helpers.h"

namespace {

// Side is 1 for white and 0 for black, so side ^ 1 is the attacker to test for.
bool IsKingAttacked(int side) {
  const BoardState& b = search_context->current_board;
  return IsSquareUnderAttack(&b, side ? b.white_king : b.black_king, side ^ 1) != 0;
}

// Plays each generated move and keeps those that leave the mover's own king unattacked. The quiet
// moves are appended where the captures end. The position is restored on return, and `out` must
// have room for every legal move.
int ListLegalMoves(int ply, int side, PackedMove* out) {
  SearchContext* ctx = search_context;
  PackedMove all[256];
  PackedMove* end = ListQuietMoves(ctx, ply, side, ListCaptureMoves(ctx, ply, side, all));
  int count = 0;
  for (PackedMove* m = all; m < end; m++) {
    ApplyMove(ctx, ply, *m, side);
    if (!IsKingAttacked(side)) out[count++] = *m;
    RetractMove(ctx, ply, *m, side);
  }
  return count;
}

// Plain full-width check, independent of the engine's search: can `side` force mate
// within `moves` of its moves?
bool CanForceMate(int ply, int side, int moves) {
  SearchContext* ctx = search_context;
  PackedMove own[256];
  int count = ListLegalMoves(ply, side, own);
  for (int i = 0; i < count; i++) {
    ApplyMove(ctx, ply, own[i], side);
    PackedMove replies[256];
    int reply_count = ListLegalMoves(ply + 1, side ^ 1, replies);
    bool mates;
    // With no legal reply it is mate only if the king stands attacked; a stalemate counts as a
    // failed try.
    if (reply_count == 0) {
      mates = IsKingAttacked(side ^ 1);
    } else {
      // On the last allowed move any legal reply refutes the mate, so the loop is skipped and the
      // recursion never reaches moves = 0. Otherwise every reply has to lose.
      mates = moves > 1;
      for (int r = 0; r < reply_count && mates; r++) {
        ApplyMove(ctx, ply + 1, replies[r], side ^ 1);
        mates = CanForceMate(ply + 2, side, moves - 1);
        RetractMove(ctx, ply + 1, replies[r], side ^ 1);
      }
    }
    // Taken back before the answer is returned, so the board is restored on success too.
    RetractMove(ctx, ply, own[i], side);
    if (mates) return true;
  }
  return false;
}

TEST(Search, FindsMatesWithTheirScores) {
  struct Row {
    const char* fen;
    int moves;  // mate in this many moves
    int depth;
    PackedMove first;  // 0: any mating move
  };
  const Row rows[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 1, 1, PackMove(A1, A8, kRook)},
      {"5k2/8/4K3/8/8/8/8/7R w - -", 2, 4, 0},
      {"6k1/8/4K3/8/8/8/8/1R6 w - -", 3, 6, 0},
      {"7r/8/8/8/8/4k3/8/5K2 b - -", 2, 4, 0},
  };
  for (const Row& r : rows) {
    int side = SetUpTestPosition(r.fen);
    // The solver plays from ply 1, which needs the root's state copied into its slot first.
    search_context->ply_state[1] = search_context->ply_state[0];
    ASSERT_TRUE(CanForceMate(1, side, r.moves)) << r.fen;
    // No shorter mate may exist, or the exact score expected below would be wrong.
    if (r.moves > 1) {
      ASSERT_FALSE(CanForceMate(1, side, r.moves - 1)) << r.fen;
    }
    int score = SearchToDepth(r.depth);
    // Two points are lost per move to the mate: 32766 for mate in one, 32762 for mate in three.
    EXPECT_EQ(score, 32768 - 2 * r.moves) << r.fen;
    const VariationLine& line = search_context->ply_lines[0];
    ASSERT_GE(line.pathl, 1) << r.fen;
    if (r.first) {
      EXPECT_EQ(line.moves[1], r.first) << r.fen;
    }
  }
}

TEST(Search, NoMovesAtTheRoot) {
  struct Row {
    const char* fen;
    int score;
  };
  const Row rows[] = {
      {"7k/5Q2/6K1/8/8/8/8/8 b - -", 1},       // stalemate: the draw value of the side to move
      {"7k/6Q1/6K1/8/8/8/8/8 b - -", -32767},  // checkmate
  };
  for (const Row& r : rows) {
    SetUpTestPosition(r.fen);
    testing::internal::CaptureStdout();
    int score = SearchToDepth(3);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(score, r.score) << r.fen;
    EXPECT_EQ(root_search_value, r.score) << r.fen;
    EXPECT_EQ(out,
              "              depth   time  score   variation\n"
              "                                    (no moves)\n")
        << r.fen;
    EXPECT_EQ(search_context->nodes, 1u);
    EXPECT_EQ(search_context->ply_lines[0].pathl, 0);
  }
}

TEST(Search, OneLegalMoveStopsAfterIterationFour) {
  SetUpTestPosition("k7/8/8/8/8/8/8/KR6 b - -");  // only Ka7
  SearchToDepth(20);
  EXPECT_EQ(root_move_count, 1);
  // The depth limit of 20 is far off, so 5 here shows that the single legal move ended the search.
  EXPECT_EQ(current_iteration, 5);
  EXPECT_EQ(search_context->ply_lines[0].moves[1], PackMove(A8, A7, kKing));
}

TEST(Search, DepthLimitEndsWithThatIteration) {
  SetUpTestPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  SearchToDepth(5);
  EXPECT_EQ(current_iteration, 5);
  EXPECT_EQ(stop_search_now, 0);
  EXPECT_GE(search_context->ply_lines[0].pathl, 1);
}

TEST(Search, SameSearchTwiceGivesTheSameTree) {
  const char* fen = "r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq";
  SetUpTestPosition(fen);
  int first_score = SearchToDepth(6);
  uint64_t first_nodes = search_context->nodes;
  PackedMove first_move = search_context->ply_lines[0].moves[1];
  SetUpTestPosition(fen);
  int second_score = SearchToDepth(6);
  EXPECT_EQ(search_context->nodes, first_nodes);
  EXPECT_EQ(search_context->ply_lines[0].moves[1], first_move);
  EXPECT_EQ(second_score, first_score);
}

}  // namespace

#include "search/hash.h"
#include "search/quiesce.h"
#include "search/search.h"

namespace {

TEST(Search, FilterThatExcludesEveryMove) {
  SetUpTestPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  const uint64_t key = search_context->current_board.hash_key;
  root_move_filter = PackMove(A1, A1, kRook);  // no root move passes
  SearchToDepth(3);
  EXPECT_EQ(search_context->ply_lines[0].pathl, 0);
  EXPECT_EQ(search_context->current_board.hash_key, key);  // nothing was played or taken back
  EXPECT_EQ(root_move_filter, 0);                          // cleared at the end of the search
}

TEST(Search, RunsWithoutATable) {
  SetUpTestPosition("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
  TranspositionBucket* table = tt_table;
  // Cleared before SearchToDepth, so wiping the tables has to cope with the missing table as well
  // as the search.
  tt_table = nullptr;
  int score = SearchToDepth(4);
  tt_table = table;
  EXPECT_EQ(score, 32766);
  EXPECT_EQ(search_context->ply_lines[0].moves[1], PackMove(A1, A8, kRook));
}

TEST(Search, ListsNeverReachTheScratchArea) {
  SetUpTestPosition("r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 w");
  SearchContext* ctx = search_context;
  const int ply = 6;
  // A known pattern fills the scratch area, so a stray write shows up in the check at the end.
  for (int i = kMovePoolScratch; i < kMovePoolSize; i++) ctx->move_pool[i] = 0xDEADBEEF;
  ctx->ply_state[ply] = ctx->ply_state[0];
  // Only 20 entries remain before the scratch area, so a longer move list would run into it unless
  // the search cuts it off.
  ctx->list_marks[ply] = &ctx->move_pool[kMovePoolScratch - 20];
  ctx->check_flags[ply] = 0;
  current_iteration = 3;
  SearchAlphaBeta(ctx, -32768, 32768, 1, 240, ply, 1, 0);
  SearchCaptures(ctx, -32768, 32768, 1, ply);
  for (int i = kMovePoolScratch; i < kMovePoolSize; i++) ASSERT_EQ(ctx->move_pool[i], 0xDEADBEEFu) << i;
}

TEST(Search, OneRootMoveIsNeverObvious) {
  SetUpTestPosition("k7/8/8/8/8/8/8/KR6 b - -");
  search_context->ply_state[1] = search_context->ply_state[0];
  RankRootMoves(0);
  EXPECT_EQ(root_move_count, 1);
  EXPECT_EQ(obvious_move_found, 0);
}

}  // namespace
