/*
 * Tests two ways of judging a single move against the current board. IsMoveLegal accepts a move
 * only if it is generated and does not leave the king attacked, and it must hand the board back
 * unchanged. IsMovePlausible is given moves that need not belong to the position and must reject
 * those that do not fit it.
 */
#include "core/legality.h"

#include <gtest/gtest.h>

#include "support/test_positions.h"

namespace {

TEST(Legality, FullTest) {
  int side = SetTestPosition("4k3/8/8/8/8/8/4r3/4K3 w - -");
  // Move 0 stands for no move and must be refused, not looked up as a1 to a1.
  EXPECT_EQ(IsMoveLegal(search_context, 1, side, 0), 0);
  // Nothing defends the rook on e2, so the king may take it.
  EXPECT_EQ(IsMoveLegal(search_context, 1, side, PackMove(E1, E2, kKing, kRook)), 1);
  EXPECT_EQ(IsMoveLegal(search_context, 1, side, PackMove(E1, D1, kKing)), 1);
  EXPECT_EQ(IsMoveLegal(search_context, 1, side, PackMove(E1, F2, kKing)), 0);  // attacked
  EXPECT_EQ(IsMoveLegal(search_context, 1, side, PackMove(E1, E3, kKing)), 0);  // not generated
  const BoardState before = search_context->current_board;
  // Only the side effect matters here: trying the move must leave every byte of the board as it
  // was.
  IsMoveLegal(search_context, 1, side, PackMove(E1, D1, kKing));
  EXPECT_EQ(std::memcmp(&before, &search_context->current_board, sizeof before), 0);
}

// Each row pairs a position with a packed move whose fields may be out of date. The man on the
// from square, the captured man, the path and the castling rights all have to match the board. En
// passant names a captured pawn (1) although the target square is empty, so it also needs the
// stored target. Castling is the king's two-square move: an attack on f1 or c1 forbids it, an
// attack on b1 does not.
TEST(Legality, PlausibleMoves) {
  const struct {
    const char* fen;
    PackedMove move;
    int expected;
  } cases[] = {
      {"4k3/8/8/8/8/8/4P3/4K3 w - -", PackMove(E2, E4, kPawn), 1},
      {"4k3/8/8/8/8/4n3/4P3/4K3 w - -", PackMove(E2, E4, kPawn), 0},            // passed square occupied
      {"4k3/8/8/8/4n3/8/4P3/4K3 w - -", PackMove(E2, E4, kPawn), 0},
      {"4k3/8/8/8/8/8/4P3/4K3 w - -", PackMove(E2, E3, kPawn), 1},
      {"4k3/8/8/8/8/8/4P3/4K3 b - -", PackMove(E2, E3, kPawn), 0},              // not the mover's man
      {"4k3/8/8/8/8/8/8/4K3 w - -", PackMove(E2, E3, kPawn), 0},                // nothing on from
      {"4k3/8/8/8/8/8/8/4K3 w - -", 0, 0},
      {"4k3/8/8/8/8/8/8/B3K3 w - -", PackMove(A1, H8, kBishop), 1},
      {"4k3/8/8/8/8/2P5/8/B3K3 w - -", PackMove(A1, H8, kBishop), 0},           // path blocked
      {"4k3/8/8/8/8/8/8/B3K3 w - -", PackMove(A1, B3, kBishop), 0},             // no line
      {"4k3/8/8/8/8/5p2/8/6N1 w - -", PackMove(G1, F3, kKnight, kPawn), 1},
      {"4k3/8/8/8/8/5b2/8/4K1N1 w - -", PackMove(G1, F3, kKnight, kPawn), 0},    // captured man changed
      {"4k3/8/8/8/8/8/8/4K1N1 w - -", PackMove(G1, F3, kKnight, kPawn), 0},      // nothing to capture
      {"4k3/8/8/8/8/5P2/8/4K1N1 w - -", PackMove(G1, F3, kKnight), 0},          // own man on to
      {"4k3/8/8/8/8/5R2/8/4K1Q1 w - -", PackMove(G1, F3, kQueen), 0},           // own man on to
      {"8/8/8/8/8/5k2/8/4K1N1 w - -", PackMove(G1, F3, kKnight, kKing), 0},      // a king is never captured
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", PackMove(E5, D6, kPawn, 1), 1},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - -", PackMove(E5, D6, kPawn, 1), 0},          // target gone
      {"4k3/8/8/8/8/8/4P3/4K3 w - -", PackMove(E2, D3, kPawn), 0},              // diagonal, no capture
      {"4k3/8/8/8/8/3n4/4P3/4K3 w - -", PackMove(E2, D3, kPawn, kKnight), 1},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ -", PackMove(E1, G1, kKing), 1},
      {"4k3/8/8/8/8/8/8/R3K2R w Q -", PackMove(E1, G1, kKing), 0},
      {"4k3/8/8/8/8/8/8/R3KB1R w KQ -", PackMove(E1, G1, kKing), 0},
      {"4kr2/8/8/8/8/8/8/R3K2R w KQ -", PackMove(E1, G1, kKing), 0},
      {"1r2k3/8/8/8/8/8/8/R3K2R w KQ -", PackMove(E1, C1, kKing), 1},           // b1 may be attacked
      {"2r1k3/8/8/8/8/8/8/R3K2R w KQ -", PackMove(E1, C1, kKing), 0},
  };
  for (const auto& c : cases) {
    int side = SetTestPosition(c.fen);
    EXPECT_EQ(IsMovePlausible(search_context, 1, side, c.move), c.expected) << c.fen << " " << std::hex << c.move;
  }
}

}  // namespace
