/*
 * Checks that making a move updates the board record exactly as a rebuild from scratch would, and
 * that taking it back restores every byte. ApplyMove at a ply reads that ply's state and writes
 * the state of the next, so RetractMove has to be given the same ply, move and side. ApplyRootMove
 * instead updates ply 0 in place and also maintains the repetition list. The first test walks
 * whole move trees; the others single out castling rights, en passant keys, slider sets and king
 * captures.
 */
#include "core/makemove.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/attacks.h"
#include "core/keys.h"
#include "core/movegen.h"
#include "support/test_positions.h"

namespace {

// Walks every node to `depth`: each move, made and taken back, must restore the
// position byte for byte, and the position after it must equal a fresh rebuild.
void CheckEveryNode(SearchContext* ctx, int ply, int depth, int side, int* nodes) {
  // Every recursion level has its own list, because the deeper calls generate moves of their own.
  PackedMove moves[256];
  PackedMove* end = ListCaptureMoves(ctx, ply, side, moves);
  end = ListQuietMoves(ctx, ply, side, end);
  BoardState& b = ctx->current_board;
  for (PackedMove* m = moves; m < end; m++) {
    const BoardState before = b;
    ApplyMove(ctx, ply, *m, side);
    const BoardState after = b;
    // The rebuild writes into the same board, which is why the incrementally updated copy was
    // saved first.
    RebuildBoardState(&ctx->ply_state[ply + 1]);
    ASSERT_EQ(std::memcmp(&after, &b, sizeof b), 0) << "move " << std::hex << *m << " at ply " << std::dec << ply;
    // The generator may return moves that leave the mover's own king attacked. They are made and
    // taken back like the rest, but not searched deeper, where the king could be captured.
    const bool legal = !IsSquareUnderAttack(&b, side ? b.white_king : b.black_king, !side);
    if (legal && depth > 1) CheckEveryNode(ctx, ply + 1, depth - 1, !side, nodes);
    // A failed ASSERT returns only from the call it is in, so each level has to check and stop by
    // itself.
    if (::testing::Test::HasFatalFailure()) return;
    RetractMove(ctx, ply, *m, side);
    ASSERT_EQ(std::memcmp(&before, &b, sizeof b), 0) << "move " << std::hex << *m << " at ply " << std::dec << ply;
    // Counts the moves tried, illegal ones included, so the total is not a count of legal moves.
    ++*nodes;
  }
}

TEST(MakeMove, RestoresEverythingAtEveryNode) {
  const struct {
    const char* fen;
    int depth;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 4},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 3},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 3},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -", 3},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6", 3},
  };
  for (const auto& c : cases) {
    int side = SetTestPosition(c.fen);
    int nodes = 0;
    // The walk starts at ply 1, whose state SetTestPosition has filled in.
    CheckEveryNode(search_context, 1, c.depth, side, &nodes);
    ASSERT_FALSE(HasFatalFailure()) << c.fen;
    EXPECT_GT(nodes, 0);
  }
}

// Plays coordinate moves found in the generated lists at successive plies.
PackedMove FindMove(int ply, int side, int from, int to, int promote = 0) {
  // Taking the move from the generator supplies the moving and captured men, so callers name only
  // squares and a promotion. The result is 0 when no such move exists.
  PackedMove moves[256];
  PackedMove* end = ListCaptureMoves(search_context, ply, side, moves);
  end = ListQuietMoves(search_context, ply, side, end);
  for (PackedMove* m = moves; m < end; m++)
    if (MoveFrom(*m) == from && MoveTo(*m) == to && MovePromote(*m) == promote) return *m;
  return 0;
}

TEST(MakeMove, EnPassantTargetOnlyWhenCapturable) {
  SetTestPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EnsureEngineInitialised();
  SearchContext* ctx = search_context;
  const int line[][2] = {{E2, E4}, {D7, D5}, {E4, E5}, {F7, F5}};
  int ply = 1, side = 1;
  for (const auto& mv : line) {
    PackedMove m = FindMove(ply, side, mv[0], mv[1]);
    ASSERT_NE(m, 0u);
    ApplyMove(ctx, ply, m, side);
    // After e2e4 no black pawn stands on d4 or f4, so the double step must leave no target.
    if (ply == 1) {
      EXPECT_EQ(ctx->ply_state[2].ep_square, 0);
    }
    ply++;
    side = !side;
  }
  // Four moves from ply 1 end at ply 5. The white pawn on e5 can take the pawn that just reached
  // f5, so the target f6 is kept.
  EXPECT_EQ(ctx->ply_state[5].ep_square, F6);
  const uint64_t with_target = ctx->current_board.hash_key;
  RebuildBoardState(&ctx->ply_state[5]);
  EXPECT_EQ(ctx->current_board.hash_key, with_target);
  PlyState none = ctx->ply_state[5];
  none.ep_square = 0;
  RebuildBoardState(&none);
  EXPECT_EQ(ctx->current_board.hash_key ^ with_target, en_passant_keys[F6]);
}

TEST(MakeMove, CastlingBytesAndRookCorners) {
  EnsureEngineInitialised();
  SearchContext* ctx = search_context;
  // Castling at search ply 3 leaves -3; at the root it leaves 0.
  int side = SetTestPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  // ApplyMove reads the state of its own ply, so ply 3 needs a copy before the move is made there.
  ctx->ply_state[3] = ctx->ply_state[1];
  ApplyMove(ctx, 3, PackMove(E1, G1, kKing), side);
  EXPECT_EQ(ctx->ply_state[4].white_castling, -3);
  EXPECT_EQ(ctx->current_board.board[F1], kRook);
  EXPECT_EQ(ctx->current_board.board[H1], 0);
  // The board has to be back at the start before the root move, which works from ply 0 and still
  // finds both rights there.
  RetractMove(ctx, 3, PackMove(E1, G1, kKing), side);
  ApplyRootMove(ctx, PackMove(E1, C1, kKing), side);
  EXPECT_EQ(ctx->ply_state[0].white_castling, 0);
  EXPECT_EQ(ctx->ply_state[0].black_castling, 3);
  EXPECT_EQ(ctx->current_board.board[D1], kRook);

  // Capturing a rook on its corner takes that right away, with exactly its key.
  side = SetTestPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  uint64_t key = ctx->current_board.hash_key;
  ApplyMove(ctx, 1, PackMove(H1, H8, kRook, kRook), side);
  // Both sides lose only the king side, so 3 becomes 2 for each: White's rook left h1 and Black's
  // was taken on h8.
  EXPECT_EQ(ctx->ply_state[2].black_castling, 2);
  EXPECT_EQ(ctx->ply_state[2].white_castling, 2);
  // Removing the rook's departure, its arrival and the captured rook from the key change must
  // leave just the two king-side castling keys. Nothing remains for the change of side, so the key
  // does not include it.
  EXPECT_EQ(ctx->current_board.hash_key ^ key ^ PieceSquareKey(kRook, H1) ^ PieceSquareKey(kRook, H8) ^
                PieceSquareKey(-kRook, H8),
            castle_keys_black[0] ^ castle_keys_white[0]);

  // A capture promotion on a8 that takes a rook removes Black's queen side.
  side = SetTestPosition("r3k2r/1P6/8/8/8/8/8/4K3 w kq -");
  ApplyMove(ctx, 1, PackMove(B7, A8, kPawn, kRook, kQueen), side);
  // Only the king-side right is left, so 3 becomes 1.
  EXPECT_EQ(ctx->ply_state[2].black_castling, 1);
  const BoardState promoted = ctx->current_board;
  RebuildBoardState(&ctx->ply_state[2]);
  EXPECT_EQ(std::memcmp(&promoted, &ctx->current_board, sizeof promoted), 0);

  // Moving a rook from a corner whose right is already gone leaves the key alone.
  side = SetTestPosition("r3k2r/8/8/8/8/8/8/R3K2R w Kkq -");
  // The key already contains the entry for White's missing queen-side right. XORing it in again
  // when the rook leaves a1 would take it out.
  ApplyMove(ctx, 1, PackMove(A1, A2, kRook), side);
  const BoardState moved = ctx->current_board;
  RebuildBoardState(&ctx->ply_state[2]);
  EXPECT_EQ(moved.hash_key, ctx->current_board.hash_key);
}

// bishops_queens and rooks_queens hold the men of both colours. When one slider takes another, the
// bit on the target square must describe the mover alone: a bishop taking a queen keeps the
// diagonal bit and clears the straight one. A plain toggle for both men would cancel the shared
// bit instead.
TEST(MakeMove, SliderCapturesKeepLineSets) {
  EnsureEngineInitialised();
  SearchContext* ctx = search_context;
  const struct {
    const char* fen;
    PackedMove move;
    bool diagonal_on_to, straight_on_to;
  } cases[] = {
      {"4k3/8/8/3q4/8/8/B7/4K3 w - -", PackMove(A2, D5, kBishop, kQueen), true, false},
      {"4k3/8/8/3b4/8/8/B7/4K3 w - -", PackMove(A2, D5, kBishop, kBishop), true, false},
      {"4k3/8/8/3r4/8/8/3R4/4K3 w - -", PackMove(D2, D5, kRook, kRook), false, true},
      {"4k3/8/8/3q4/8/8/3Q4/4K3 w - -", PackMove(D2, D5, kQueen, kQueen), true, true},
      {"4k3/8/8/3q4/8/4N3/8/4K3 w - -", PackMove(E3, D5, kKnight, kQueen), false, false},
      {"4k3/8/8/3b4/8/8/3Q4/4K3 b - -", PackMove(D5, A2, kBishop), true, false},
  };
  for (const auto& c : cases) {
    int side = SetTestPosition(c.fen);
    const BoardState before = ctx->current_board;
    ApplyMove(ctx, 1, c.move, side);
    const int to = MoveTo(c.move);
    EXPECT_EQ((ctx->current_board.bishops_queens & square_bit[to]) != 0, c.diagonal_on_to) << c.fen;
    EXPECT_EQ((ctx->current_board.rooks_queens & square_bit[to]) != 0, c.straight_on_to) << c.fen;
    // The from square must be cleared as well, or the bishop or queen would still attack from
    // where it stood.
    EXPECT_EQ(ctx->current_board.bishops_queens & square_bit[MoveFrom(c.move)], 0u);
    RetractMove(ctx, 1, c.move, side);
    EXPECT_EQ(std::memcmp(&before, &ctx->current_board, sizeof before), 0) << c.fen;
  }
}

TEST(MakeMove, KingCaptureIsReportedAndUndone) {
  EnsureEngineInitialised();
  SearchContext* ctx = search_context;
  int side = SetTestPosition("4k3/8/8/8/8/8/8/4RK2 w - -");
  const BoardState before = ctx->current_board;
  // Squares count from a1 = 0, so e1 is 4 and e8 is 7 * 8 + 4 = 60, as in the report below.
  const PackedMove move = PackMove(E1, E8, kRook, kKing);
  testing::internal::CaptureStdout();
  ApplyMove(ctx, 1, move, side);
  RetractMove(ctx, 1, move, side);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("captured a king\npiece=6,from=4,to=60,captured=3\nply=1\n"), std::string::npos) << out;
  // The capture is reported but still carried out, so taking it back has to restore the black king
  // as well.
  EXPECT_EQ(std::memcmp(&before, &ctx->current_board, sizeof before), 0);
}

TEST(MakeMove, RootMovesKeepRepetitionList) {
  EnsureEngineInitialised();
  SearchContext* ctx = search_context;
  int side = SetTestPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  ctx->seen_keys_top = 0;
  ctx->seen_keys[0] = ctx->current_board.hash_key;
  ApplyRootMove(ctx, PackMove(G1, F3, kKnight), side);
  // A knight move is reversible, so its key is added behind the starting one.
  EXPECT_EQ(ctx->seen_keys_top, 1);
  ApplyRootMove(ctx, PackMove(E7, E5, kPawn), !side);
  // After a pawn move no earlier position can return, so the list starts again with the new key
  // alone.
  EXPECT_EQ(ctx->seen_keys_top, 0);
  EXPECT_EQ(ctx->seen_keys[0], ctx->current_board.hash_key);

  // A long reversible game keeps the list within bounds, newest last, parity kept.
  SetTestPosition("4k3/8/8/8/8/8/8/4K2N w - -");
  ctx->seen_keys_top = 0;
  ctx->seen_keys[0] = ctx->current_board.hash_key;
  const PackedMove shuffle[4] = {PackMove(H1, G3, kKnight), PackMove(E8, D8, kKing), PackMove(G3, H1, kKnight),
                                 PackMove(D8, E8, kKing)};
  // 600 plies are 150 rounds of a four-ply cycle, with White moving on the even steps.
  for (int i = 0; i < 600; i++) {
    ApplyRootMove(ctx, shuffle[i % 4], i % 2 == 0);
    ASSERT_LT(ctx->seen_keys_top, kSeenKeysGamePart);
    ASSERT_EQ(ctx->seen_keys[ctx->seen_keys_top], ctx->current_board.hash_key);
  }
  // Four plies back is the same position, so dropping old keys has not disturbed the order of the
  // rest.
  EXPECT_EQ(ctx->seen_keys[ctx->seen_keys_top - 4], ctx->current_board.hash_key);
  // The counter stops at 255; a byte that wrapped around would show 600 - 512 = 88.
  EXPECT_EQ(ctx->ply_state[0].reversible_plies, 255);
}

}  // namespace
