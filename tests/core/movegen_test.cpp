/*
 * Compares the generators' output with expected moves, in exact order for hand-written positions
 * and as sorted lists for positions in check. Generate runs one generator at ply 1 on the board
 * SetTestPosition has loaded. LegalByFiltering supplies a separate answer for the evasions: it
 * makes each capture and quiet move, keeps those that leave the mover's king unattacked, and takes
 * each back. Side is 1 for White and 0 for Black.
 */
#include "core/movegen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/attacks.h"
#include "core/makemove.h"
#include "support/test_positions.h"

namespace {

using Moves = std::vector<PackedMove>;

// The generator writes into the buffer it is given and returns the address one past its last move,
// so the pair (moves, end) is the whole list.
template <typename Generator>
Moves Generate(Generator generator, int side) {
  PackedMove moves[256];
  PackedMove* end = generator(search_context, 1, side, moves);
  return Moves(moves, end);
}

// The legal moves by making every pseudo-legal one.
Moves LegalByFiltering(int ply, int side) {
  PackedMove moves[256];
  PackedMove* end = ListCaptureMoves(search_context, ply, side, moves);
  // Writing starts at the end of the captures, which joins both lists into one array.
  end = ListQuietMoves(search_context, ply, side, end);
  Moves legal;
  const BoardState& b = search_context->current_board;
  for (PackedMove* m = moves; m < end; m++) {
    ApplyMove(search_context, ply, *m, side);
    // b refers to the live board, so after a king move this tests the square the king has reached.
    // The move is taken back whether or not it was legal.
    if (!IsSquareUnderAttack(&b, side ? b.white_king : b.black_king, !side)) legal.push_back(*m);
    RetractMove(search_context, ply, *m, side);
  }
  std::sort(legal.begin(), legal.end());
  return legal;
}

Moves Sorted(Moves m) {
  std::sort(m.begin(), m.end());
  return m;
}

TEST(MoveGen, StartPositionOrder) {
  int side = SetTestPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_TRUE(Generate(ListCaptureMoves, side).empty());
  Moves expected = {PackMove(G1, H3, kKnight), PackMove(G1, F3, kKnight), PackMove(B1, C3, kKnight),
                    PackMove(B1, A3, kKnight)};
  // File 7 is h and 0 is a: all eight double steps come first, from h to a, and then the single
  // steps.
  for (int f = 7; f >= 0; f--) expected.push_back(PackMove(SquareAt(1, f), SquareAt(3, f), kPawn));
  for (int f = 7; f >= 0; f--) expected.push_back(PackMove(SquareAt(1, f), SquareAt(2, f), kPawn));
  EXPECT_EQ(Generate(ListQuietMoves, side), expected);
}

TEST(MoveGen, CaptureOrder) {
  int side = SetTestPosition("r3k2q/1P6/8/2pP4/n3b2Q/2N5/3p4/R3K3 w - c6");
  // The pawn on d2 gives check, yet Nxe4 and Qxh8 are expected although they ignore it: this list
  // is pseudo-legal. The plain step b7-b8 is here because it makes a queen, and en passant comes
  // last, with 1 as its captured piece although c6 is empty.
  Moves expected = {PackMove(C3, E4, kKnight, kBishop), PackMove(C3, A4, kKnight, kKnight),
                    PackMove(A1, A4, kRook, kKnight),   PackMove(H4, H8, kQueen, kQueen),
                    PackMove(H4, E4, kQueen, kBishop),  PackMove(E1, D2, kKing, kPawn),
                    PackMove(B7, B8, kPawn, 0, kQueen), PackMove(B7, A8, kPawn, kRook, kQueen),
                    PackMove(D5, C6, kPawn, 1)};
  EXPECT_EQ(Generate(ListCaptureMoves, side), expected);
}

TEST(MoveGen, QuietOrderForBlack) {
  int side = SetTestPosition("4k2r/p7/8/8/3n4/8/6p1/4K2R b k -");
  Moves expected = {PackMove(E8, G8, kKing)};
  for (int to : {C2, E2, B3, F3, B5, F5, C6, E6}) expected.push_back(PackMove(D4, to, kKnight));
  for (int to : {H2, H3, H4, H5, H6, H7, F8, G8}) expected.push_back(PackMove(H8, to, kRook));
  for (int to : {D7, E7, F7, D8, F8}) expected.push_back(PackMove(E8, to, kKing));
  expected.push_back(PackMove(A7, A5, kPawn));
  // Rook, bishop and knight promotions count as quiet, even g2xh1, which takes a rook. The
  // straight ones stand between the double and single steps, the capturing ones at the end.
  for (int p : {kRook, kBishop, kKnight}) expected.push_back(PackMove(G2, G1, kPawn, 0, p));
  expected.push_back(PackMove(A7, A6, kPawn));
  for (int p : {kRook, kBishop, kKnight}) expected.push_back(PackMove(G2, H1, kPawn, kRook, p));
  EXPECT_EQ(Generate(ListQuietMoves, side), expected);
}

TEST(MoveGen, EvasionOrder) {
  int side = SetTestPosition("4r2k/3P4/8/R7/7q/2N5/5B2/4K3 w - -");
  // The rook on e8 gives check. Be3 would block the file but is missing, because the queen on h4
  // pins the bishop on f2. Unlike the capture list, this one holds all four promotions of d7xe8.
  Moves expected = {PackMove(E1, D2, kKing), PackMove(E1, F1, kKing), PackMove(E1, D1, kKing),
                    PackMove(C3, E4, kKnight), PackMove(C3, E2, kKnight), PackMove(A5, E5, kRook)};
  for (int p : {kQueen, kRook, kBishop, kKnight}) expected.push_back(PackMove(D7, E8, kPawn, kRook, p));
  EXPECT_EQ(Generate(ListEvasionMoves, side), expected);
}

TEST(MoveGen, PromotionsSplitBetweenGenerators) {
  int side = SetTestPosition("k7/4P3/8/8/8/8/8/K7 w - -");
  EXPECT_EQ(Generate(ListCaptureMoves, side), Moves{PackMove(E7, E8, kPawn, 0, kQueen)});
  Moves quiet = Generate(ListQuietMoves, side);
  Moves pawn_moves;
  for (PackedMove m : quiet)
    if (MovePiece(m) == kPawn) pawn_moves.push_back(m);
  EXPECT_EQ(pawn_moves, (Moves{PackMove(E7, E8, kPawn, 0, kRook), PackMove(E7, E8, kPawn, 0, kBishop),
                               PackMove(E7, E8, kPawn, 0, kKnight)}));
}

TEST(MoveGen, CastlingRules) {
  // The second row has the same pieces as the first but no rights, so placement alone must not
  // allow castling. An attack on f1 or d1 forbids it because the king crosses that square; b1 has
  // to be empty but may be attacked, since only the rook passes it.
  const struct {
    const char* fen;
    bool king_side, queen_side;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", true, true},
      {"r3k2r/8/8/8/8/8/8/R3K2R w - -", false, false},
      {"r3k2r/8/8/8/8/8/8/R3KN1R w KQkq -", false, true},      // f1 occupied
      {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq -", true, false},      // b1 occupied
      {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq -", false, true},     // f1 attacked from f2
      {"r3kr2/8/8/8/8/8/8/R3K2R w KQkq -", false, true},       // f1 attacked
      {"r2rk3/8/8/8/8/8/8/R3K2R w KQkq -", true, false},       // d1 attacked
      {"rr2k3/8/8/8/8/8/8/R3K2R w KQkq -", true, true},        // only b1 attacked
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq -", true, false},
  };
  for (const auto& c : cases) {
    int side = SetTestPosition(c.fen);
    Moves quiet = Generate(ListQuietMoves, side);
    auto has = [&](PackedMove m) { return std::find(quiet.begin(), quiet.end(), m) != quiet.end(); };
    EXPECT_EQ(has(PackMove(E1, G1, kKing)), c.king_side) << c.fen;
    EXPECT_EQ(has(PackMove(E1, C1, kKing)), c.queen_side) << c.fen;
  }
}

// Positions in check where the evasions must be exactly the legal moves.
const char* const kCheckPositions[] = {
    "4r2k/3P4/8/R7/7q/2N5/5B2/4K3 w - -",
    "k7/8/3b4/8/8/8/r5PK/8 w - -",          // a pinned pawn may not interpose
    "7k/8/8/5p2/r3K3/8/8/8 w - -",          // rook and pawn: the king may step away from the pawn
    "4k3/8/8/8/8/8/4r3/4K3 w - -",          // a neighbouring checker
    "4k3/4r3/8/8/8/8/4K3/8 w - -",          // no retreat along the checking file
    "8/8/8/2k5/3Pp3/8/8/7K b - d3",         // the checking pawn taken en passant
    "8/8/8/2k5/3Pp3/8/8/3K2B1 b - d3",      // taking the checker en passant uncovers the bishop
    "8/8/8/6k1/3pP3/8/8/2B1K3 b - e3",      // en passant interposes on the bishop's line
    "4k3/8/8/8/1b6/8/2P5/4K3 w - -",        // block with a pawn step
    "4k3/8/8/8/8/8/8/r3K2R w K -",          // no castling out of check
    "r1bqkbnr/pppp1Qpp/2n5/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq -",  // mate: no evasion
    "3k4/8/8/8/8/8/3q4/3K4 w - -",
    "8/8/8/8/8/5n2/8/4K2k w - -",
};

TEST(MoveGen, EvasionsAreExactlyTheLegalMoves) {
  for (const char* fen : kCheckPositions) {
    int side = SetTestPosition(fen);
    const BoardState& b = search_context->current_board;
    ASSERT_TRUE(IsSquareUnderAttack(&b, side ? b.white_king : b.black_king, !side)) << fen;
    EXPECT_EQ(Sorted(Generate(ListEvasionMoves, side)), LegalByFiltering(1, side)) << fen;
  }
  // Equal lists alone don't show that the list is empty, so the mate position is checked once more
  // by itself.
  SetTestPosition("r1bqkbnr/pppp1Qpp/2n5/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq -");
  EXPECT_TRUE(Generate(ListEvasionMoves, 0).empty());
}

// The same comparison at every node in check of a small tree.
void CompareEvasionsInTree(int ply, int depth, int side, int* checks) {
  const BoardState& b = search_context->current_board;
  if (IsSquareUnderAttack(&b, side ? b.white_king : b.black_king, !side)) {
    PackedMove moves[256];
    PackedMove* end = ListEvasionMoves(search_context, ply, side, moves);
    ASSERT_EQ(Sorted(Moves(moves, end)), LegalByFiltering(ply, side));
    ++*checks;
  }
  // The depth test comes after the comparison, so leaf nodes are compared too: depth 3 from ply 1
  // reaches ply 4.
  if (depth == 0) return;
  Moves legal = LegalByFiltering(ply, side);
  // The tree follows the filtered moves, so a wrong evasion list can't change which nodes are
  // visited.
  for (PackedMove m : legal) {
    ApplyMove(search_context, ply, m, side);
    CompareEvasionsInTree(ply + 1, depth - 1, !side, checks);
    RetractMove(search_context, ply, m, side);
    // A failed ASSERT only leaves the function it is in, so this check is what stops the remaining
    // siblings. It comes after RetractMove, which means the board is restored on the way out.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(MoveGen, EvasionsMatchLegalMovesInTrees) {
  const char* const fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
      "8/5kpp/8/8/1p3P2/6PP/r3KP2/1R1q4 w - -",
  };
  for (const char* fen : fens) {
    int side = SetTestPosition(fen);
    int checks = 0;
    CompareEvasionsInTree(1, 3, side, &checks);
    ASSERT_FALSE(HasFatalFailure()) << fen;
    // Without this, a tree that never met a check would pass with nothing compared.
    EXPECT_GT(checks, 0) << fen;
  }
}

}  // namespace
