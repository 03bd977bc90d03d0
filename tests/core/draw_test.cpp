#include "core/draw.h"

#include <gtest/gtest.h>

#include "core/makemove.h"
#include "search/iterate.h"
#include "support/test_positions.h"

namespace {

// Knight shuffles from a bare position: every fourth ply repeats the position.
const PackedMove kShuffle[4] = {PackMove(G1, F3, kKnight), PackMove(G8, F6, kKnight), PackMove(F3, G1, kKnight),
                                PackMove(F6, G8, kKnight)};

void StartShuffle() {
  SetTestPosition("4k1n1/8/8/8/8/8/8/4K1N1 w - -");
  search_context->seen_keys_top = 0;
  search_context->seen_keys[0] = search_context->current_board.hash_key;
}

TEST(Draw, GameClaims) {
  StartShuffle();
  int side = 1;
  int claims[12];
  for (int i = 0; i < 12; i++) {
    ApplyRootMove(search_context, kShuffle[i % 4], side);
    side = !side;
    claims[i] = ClassifyDrawClaim(search_context);
  }
  // Each position of the cycle occurs for the third time at plies 8 to 11; the start
  // position's fourth occurrence at ply 12 is no claim.
  for (int i = 0; i < 12; i++) EXPECT_EQ(claims[i], i >= 7 && i <= 10 ? 1 : 0) << i;
  search_context->ply_state[0].reversible_plies = 100;
  EXPECT_EQ(ClassifyDrawClaim(search_context), 2);
}

TEST(Draw, SearchRepetitions) {
  // Seen once before in the game, met again at ply 2 of the search: not yet a draw.
  StartShuffle();
  ApplyRootMove(search_context, kShuffle[0], 1);
  ApplyRootMove(search_context, kShuffle[1], 0);
  SearchContext* ctx = search_context;
  ctx->ply_state[1] = ctx->ply_state[0];
  EXPECT_EQ(IsRepeatedInSearch(ctx, 1), 0);
  ApplyMove(ctx, 1, kShuffle[2], 1);
  EXPECT_EQ(IsRepeatedInSearch(ctx, 2), 0);
  ApplyMove(ctx, 2, kShuffle[3], 0);
  EXPECT_EQ(IsRepeatedInSearch(ctx, 3), 0);  // the game's start position, one earlier occurrence
  EXPECT_EQ(IsRepeatedForBook(ctx, 3), 1);
  ApplyMove(ctx, 3, kShuffle[0], 1);
  EXPECT_EQ(IsRepeatedInSearch(ctx, 4), 1);  // beyond ply 3 one earlier occurrence suffices
  EXPECT_EQ(ctx->seen_keys[ctx->seen_keys_top + 3], ctx->current_board.hash_key);
  ctx->ply_state[4].reversible_plies = 100;
  EXPECT_EQ(IsRepeatedInSearch(ctx, 4), 1);
  EXPECT_EQ(IsRepeatedForBook(ctx, 4), 1);
  // A slot beyond the list's end is neither written nor scanned.
  ctx->seen_keys_top = kSeenKeysSize - 2;
  ctx->ply_state[5] = ctx->ply_state[4];
  ctx->ply_state[5].reversible_plies = 3;
  EXPECT_EQ(IsRepeatedInSearch(ctx, 5), 0);
  EXPECT_EQ(IsRepeatedForBook(ctx, 5), 0);
}

TEST(Draw, MaterialVerdicts) {
  const struct {
    const char* fen;
    int score_offset;  // added to the draw score
    int verdict;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/2B1K3 w - -", 0, 2},
      {"4k3/8/8/8/8/8/8/2B1K3 w - -", 5, 0},
      {"4k3/8/8/8/8/8/P7/2B1K3 w - -", 0, 0},
      {"3rk3/8/8/8/8/8/8/R3K3 w - -", 0, 0},
      {"4k3/8/8/8/8/8/8/1NN1K3 w - -", 0, 2},
      {"1nn1k3/8/8/8/8/8/8/4K3 w - -", 0, 2},
      {"4k3/8/8/8/8/8/8/1BN1K3 w - -", 0, 0},
      {"2b1k3/8/8/8/8/8/8/1BN1K3 w - -", 0, 0},
      {"1bb1k3/8/8/8/8/8/8/1BN1K3 w - -", 0, 1},
      {"2q1k3/8/8/8/8/8/8/3QK3 w - -", 0, 0},
  };
  for (const auto& c : cases) {
    SetTestPosition(c.fen);
    EXPECT_EQ(ClassifyMaterialDraw(&search_context->current_board, 1 + c.score_offset, 1), c.verdict)
        << c.fen;
  }
}

}  // namespace
