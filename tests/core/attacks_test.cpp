/*
 * Checks the attack lookups, mobility counts, pin test and precomputed masks in two ways: against
 * slow references that read the board array square by square, and against entries worked out by
 * hand. The references use none of the occupancy-indexed tables, so a wrong table cannot hide
 * behind itself. WalkBoard is the base of the sliding references, which ReferenceAttacks then uses
 * for bishops, rooks and queens. PlacePieces sets up search_context's board before each
 * comparison, and the table and mask tests call EnsureEngineInitialised before they read.
 */
#include "core/attacks.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/bits.h"
#include "core/masks.h"
#include "support/test_positions.h"

namespace {

Bitboard Squares(std::initializer_list<int> squares) {
  Bitboard set = 0;
  for (int s : squares) set |= square_bit[s];
  return set;
}

// Slow reference: walks the board array from a square in one direction.
Bitboard WalkBoard(const BoardState& b, int square, int df, int dr) {
  // The start square is left out and the first man met is included whatever its colour, so the set
  // covers captures and defended men alike.
  Bitboard set = 0;
  for (int f = FileOf(square) + df, r = RankOf(square) + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
    set |= square_bit[SquareAt(r, f)];
    if (b.board[SquareAt(r, f)]) break;
  }
  return set;
}

Bitboard ReferenceRook(const BoardState& b, int s) {
  return WalkBoard(b, s, 1, 0) | WalkBoard(b, s, -1, 0) | WalkBoard(b, s, 0, 1) | WalkBoard(b, s, 0, -1);
}
Bitboard ReferenceBishop(const BoardState& b, int s) {
  return WalkBoard(b, s, 1, 1) | WalkBoard(b, s, -1, -1) | WalkBoard(b, s, 1, -1) | WalkBoard(b, s, -1, 1);
}

// Does the man on `from` attack `to`, judged from the board array alone?
bool ReferenceAttacks(const BoardState& b, int from, int to) {
  // The colour of the man on `to` is ignored, so defending counts as attacking. The sign of the
  // code gives the side: a white pawn on e4 attacks d5 and f5, a black one d3 and f3.
  int code = b.board[from];
  int df = FileOf(to) - FileOf(from), dr = RankOf(to) - RankOf(from);
  switch (std::abs(code)) {
    case kPawn: return std::abs(df) == 1 && dr == (code > 0 ? 1 : -1);
    // A product of 2 is possible only as 1 x 2, which is exactly the knight's jump.
    case kKnight: return std::abs(df * dr) == 2;
    case kKing: return from != to && std::abs(df) <= 1 && std::abs(dr) <= 1;
    case kBishop: return (ReferenceBishop(b, from) & square_bit[to]) != 0;
    case kRook: return (ReferenceRook(b, from) & square_bit[to]) != 0;
    case kQueen: return ((ReferenceBishop(b, from) | ReferenceRook(b, from)) & square_bit[to]) != 0;
    default: return false;
  }
}

// Reference pin: from the king through the square, the next man beyond is an enemy
// slider that moves along that line.
bool ReferencePinned(const BoardState& b, int side, int square) {
  int king = side ? b.white_king : b.black_king;
  int df = FileOf(square) - FileOf(king), dr = RankOf(square) - RankOf(king);
  // Squares off the king's lines must leave here: the loop below stops only on reaching `square`
  // or a man, and would otherwise walk off the board.
  if (square == king || (df && dr && std::abs(df) != std::abs(dr))) return false;
  // Reduces the distance to a single step: from e1 to e4, (0, 3) becomes (0, 1).
  df = (df > 0) - (df < 0);
  dr = (dr > 0) - (dr < 0);
  int f = FileOf(king) + df, r = RankOf(king) + dr;
  while (SquareAt(r, f) != square) {
    // A man between the king and the square already shields the king, so the square's own man is
    // free to move.
    if (b.board[SquareAt(r, f)]) return false;
    f += df, r += dr;
  }
  for (f += df, r += dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
    int code = b.board[SquareAt(r, f)];
    if (!code) continue;
    // The first man beyond decides: one of the king's own side blocks the line, whatever stands
    // behind it.
    if ((code > 0) == (side == 1)) return false;
    int kind = std::abs(code);
    bool straight = df == 0 || dr == 0;
    return kind == kQueen || kind == (straight ? kRook : kBishop);
  }
  return false;
}

// The last position crowds the a8-h1 diagonal: the b7 pawn has its own bishop behind it, and the
// c6 bishop has that pawn between it and the king, so neither is pinned although enemy sliders
// stand further down.
const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R",
    "4k3/8/8/1q2R3/8/4K3/3N4/b3r3",
    "k7/8/8/3Q4/8/8/8/7K",
    "K6k/1P6/2B5/8/4r3/8/6b1/7q",
};

TEST(Attacks, SlidingLookupsMatchBoardWalk) {
  for (const char* placement : kPositions) {
    PlacePieces(placement);
    const BoardState& b = search_context->current_board;
    for (int s = 0; s < 64; s++) {
      Bitboard rook = ReferenceRook(b, s), bishop = ReferenceBishop(b, s);
      ASSERT_EQ(RookAttacks(&b, s), rook) << placement << " square " << s;
      ASSERT_EQ(BishopAttacks(&b, s), bishop) << placement << " square " << s;
      ASSERT_EQ(QueenAttacks(&b, s), rook | bishop);
      Bitboard rank = WalkBoard(b, s, 1, 0) | WalkBoard(b, s, -1, 0);
      Bitboard left45 = WalkBoard(b, s, -1, 1) | WalkBoard(b, s, 1, -1);
      ASSERT_EQ(RankAttacks(&b, s), rank);
      ASSERT_EQ(DiagonalAttacksLeft45(&b, s), left45);
      ASSERT_EQ(RankMobility(&b, s) + FileMobility(&b, s), CountBits(rook));
      ASSERT_EQ(RookMobility(&b, s), CountBits(rook));
      // Diagonal mobility is stored less 3 for each diagonal, so a bishop or queen carries -6 in
      // total; ranks and files have no offset. A bishop alone on a1 reaches 7 squares and scores
      // 1.
      ASSERT_EQ(DiagonalMobilityLeft45(&b, s), CountBits(left45) - 3);
      ASSERT_EQ(BishopMobility(&b, s), CountBits(bishop) - 6);
      ASSERT_EQ(QueenMobility(&b, s), CountBits(rook | bishop) - 6);
    }
  }
}

TEST(Attacks, QueriesMatchReference) {
  for (const char* placement : kPositions) {
    PlacePieces(placement);
    const BoardState& b = search_context->current_board;
    for (int target = 0; target < 64; target++) {
      Bitboard expected = 0;
      // Index 1 is White and 0 Black, the same numbering as the side argument of
      // IsSquareUnderAttack.
      bool by_side[2] = {false, false};
      for (int from = 0; from < 64; from++)
        if (b.board[from] && ReferenceAttacks(b, from, target)) {
          expected |= square_bit[from];
          by_side[b.board[from] > 0] = true;
        }
      ASSERT_EQ(CollectSquareAttackers(&b, target), expected) << placement << " square " << target;
      EXPECT_EQ(IsSquareUnderAttack(&b, target, 1), by_side[1] ? 1 : 0) << placement << " " << target;
      EXPECT_EQ(IsSquareUnderAttack(&b, target, 0), by_side[0] ? 1 : 0) << placement << " " << target;
    }
    for (int s = 0; s < 64; s++) {
      int code = b.board[s];
      if (!code || std::abs(code) == kKing) continue;
      int side = code > 0;
      EXPECT_EQ(IsAbsolutelyPinned(&b, side, s), ReferencePinned(b, side, s) ? 1 : 0) << placement << " " << s;
    }
  }
}

TEST(Attacks, TableEntries) {
  EnsureEngineInitialised();
  EXPECT_EQ(rank_attacks_occ[A1][0], Squares({B1, C1, D1, E1, F1, G1, H1}));
  // The index holds the six inner squares of the line, since a man on the edge has nothing behind
  // it to hide. On a rank the b-file is the top bit, so 32 is a man on b1.
  EXPECT_EQ(rank_attacks_occ[A1][32], Squares({B1}));
  // On a file the order runs the other way: bit 0 is e2 and bit 4 is e6, the two blockers that end
  // these rays.
  EXPECT_EQ(file_attacks_occ[E4][(1 << 0) | (1 << 4)], Squares({E2, E3, E5, E6}));
  EXPECT_EQ(diag_rl45_attacks_occ[A1][0], 0u);
  EXPECT_EQ(diag_rr45_attacks_occ[A1][0], Squares({B2, C3, D4, E5, F6, G7, H8}));
  // In this direction a1 and h8 are each a diagonal of one square: no moves less the offset of 3,
  // whatever the index.
  EXPECT_EQ(diag_rl45_mobility_occ[A1][0], -3);
  EXPECT_EQ(diag_rl45_mobility_occ[H8][63], -3);
  // Each step along the first rank subtracts the length of the diagonal reached: b1's has 2
  // squares (64 - 2 = 62), c1's has 3 (62 - 3 = 59), down to h1's 8 (37 - 8 = 29). The other
  // direction is the mirror image.
  const uint8_t left_rank1[8] = {64, 62, 59, 55, 50, 44, 37, 29};
  const uint8_t right_rank1[8] = {29, 37, 44, 50, 55, 59, 62, 64};
  for (int f = 0; f < 8; f++) {
    EXPECT_EQ(rl45_shift[f], left_rank1[f]);
    EXPECT_EQ(rr45_shift[f], right_rank1[f]);
  }
  EXPECT_EQ(squares_between[A1][C3], Squares({B2}));
  // All ones means that no line joins the squares, or that they are the same; neighbours on a line
  // give an empty set instead. Callers must keep the two apart.
  EXPECT_EQ(squares_between[A1][B3], ~Bitboard{0});
  EXPECT_EQ(squares_between[A1][A1], ~Bitboard{0});
  EXPECT_EQ(squares_between[E4][E5], 0u);
  EXPECT_EQ(squares_between[H8][A1], Squares({B2, C3, D4, E5, F6, G7}));
  EXPECT_EQ(direction_to[A1][H8], 9);
  EXPECT_EQ(direction_to[H8][A1], -9);
  EXPECT_EQ(direction_to[A1][A1], 0);
  EXPECT_EQ(direction_to[H1][A8], 7);
  EXPECT_EQ(direction_to[A1][B3], 0);
  EXPECT_EQ(knight_reach[A1], Squares({B3, C2}));
  EXPECT_EQ(king_reach[H8], Squares({G8, G7, H7}));
  EXPECT_EQ(white_pawn_captures[A2], Squares({B3}));
  EXPECT_EQ(black_pawn_captures[E5], Squares({D4, F4}));
  // Unlike king_reach, the zones include the king's own square; the wider one is a full 5 x 5
  // block on e4.
  EXPECT_EQ(king_zone_1[A1], Squares({A1, B1, A2, B2}));
  EXPECT_EQ(CountBits(king_zone_2[E4]), 25);
  EXPECT_EQ(ray_north_west[H1], Squares({G2, F3, E4, D5, C6, B7, A8}));
  EXPECT_EQ(ray_south_east[A8], Squares({B7, C6, D5, E4, F3, G2, H1}));
  EXPECT_EQ(ray_west[C1], Squares({B1, A1}));
  EXPECT_EQ(queen_reach_empty[D4], rook_reach_empty[D4] | bishop_reach_empty[D4]);
  EXPECT_EQ(CountBits(queen_reach_empty[D4]), 27);
}

TEST(Attacks, SquaresBetweenByDirection) {
  EnsureEngineInitialised();
  // Every pair on a line: the squares an interposer can use.
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++) {
      // The direction is taken from b to a, although the call passes a first. For a1 and h8 that
      // is -9, not 9.
      int d = direction_to[b][a];
      if (!d) continue;
      ASSERT_EQ(CollectSquaresBetween(d, a, b), squares_between[a][b]) << a << " " << b;
    }
  // A step that is no line direction gives an empty set, where the table holds all ones for
  // unaligned squares; that is why the loop skips such pairs.
  EXPECT_EQ(CollectSquaresBetween(3, E4, A1), 0u);
}

TEST(Attacks, PinsAndPawnAttackers) {
  PlacePieces("4r3/8/8/8/8/8/4N3/4K3");
  EXPECT_EQ(IsAbsolutelyPinned(&search_context->current_board, 1, E2), 1);
  // The same line and distance as before, but a bishop does not move along a file, so the knight
  // is free.
  PlacePieces("4b3/8/8/8/8/8/4N3/4K3");
  EXPECT_EQ(IsAbsolutelyPinned(&search_context->current_board, 1, E2), 0);
  PlacePieces("8/8/8/3pp3/4K3/8/8/8");
  Bitboard attackers = CollectSquareAttackers(&search_context->current_board, E4);
  // The e5 pawn stands straight ahead of the king and attacks only d4 and f4.
  EXPECT_EQ(attackers, Squares({D5}));
}

TEST(Masks, PawnStructureMasks) {
  EnsureEngineInitialised();
  // a1 is the most significant bit, so file a is the top bit of each rank's byte: 0x7F clears it,
  // and 0xFE clears file h.
  EXPECT_EQ(not_file_a, 0x7F7F7F7F7F7F7F7Full);
  EXPECT_EQ(not_file_h, 0xFEFEFEFEFEFEFEFEull);
  // Only the fourth and fifth ranks, where a double pawn step ends, have neighbours. Edge files
  // have one: a4 must not wrap round to the h-file.
  EXPECT_EQ(en_passant_neighbours[A4], Squares({B4}));
  EXPECT_EQ(en_passant_neighbours[E5], Squares({D5, F5}));
  EXPECT_EQ(en_passant_neighbours[H5], Squares({G5}));
  EXPECT_EQ(en_passant_neighbours[E3], 0u);
  EXPECT_EQ(en_passant_neighbours[E6], 0u);
}

}  // namespace
