#include "core/exchange.h"

#include <gtest/gtest.h>

#include "support/test_positions.h"

namespace {

TEST(Exchange, SwapValues) {
  const struct {
    const char* fen;
    int from, to, value;
  } cases[] = {
      {"4k3/8/8/3n4/4P3/8/8/4K3 w - -", E4, D5, 300},            // undefended knight
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w - -", D1, D5, -800},          // queen takes a defended pawn
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", E5, D6, 0},              // en passant starts from 0
      {"3rk3/3r4/8/3p4/8/8/3R4/3RK3 w - -", D2, D5, -400},       // rooks behind rooks on the file
      {"4k3/3r4/8/3p4/8/8/3R4/3RK3 w - -", D2, D5, 100},
      {"4k3/3r4/8/3p4/8/8/3R4/4K3 w - -", D2, D5, -400},
      {"4k3/8/8/3p4/8/8/B7/Q3K3 w - -", A2, D5, 100},             // queen behind the bishop
      {"4k3/8/4p3/3p4/8/8/B7/Q3K3 w - -", A2, D5, -200},
      {"4k3/8/8/3r4/8/8/3R4/3QK3 b - -", D5, D2, 0},              // rook takes a defended rook
      {"4k3/8/8/3q4/8/8/3R4/3QK3 b - -", D5, D2, -400},
      {"4k3/8/8/8/8/2n5/3P4/4K3 w - -", D2, C3, 300},             // the king does not join a lost square
      {"4k3/8/8/8/8/3r4/3K4/8 w - -", D2, D3, 500},               // the king takes an undefended rook
      {"4k3/8/8/8/4b3/3r4/3K4/8 w - -", D2, D3, -39500},          // ... and a defended one
  };
  for (const auto& c : cases) {
    int side = SetTestPosition(c.fen);
    EXPECT_EQ(ComputeStaticExchange(&search_context->current_board, c.from, c.to, side), c.value) << c.fen;
  }
}

}  // namespace
