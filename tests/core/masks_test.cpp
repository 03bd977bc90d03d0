/*
 * Pins the precomputed bitboard tables and the king-and-pawn helpers to hand-worked squares. Each
 * test calls EnsureEngineInitialised before it reads a table, and expected sets are built from
 * named squares with Set or SquareAt. The literal masks fix the bit layout: within each byte, file
 * a is the top bit and file h the lowest.
 */
#include "core/masks.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "core/bits.h"
#include "core/board.h"
#include "support/test_support.h"

namespace {

Bitboard Set(std::initializer_list<int> squares) {
  Bitboard set = 0;
  for (int s : squares) set |= square_bit[s];
  return set;
}

TEST(Masks, FixedSets) {
  EnsureEngineInitialised();
  EXPECT_EQ(not_file_a, 0x7F7F7F7F7F7F7F7Full);
  EXPECT_EQ(not_file_h, 0xFEFEFEFEFEFEFEFEull);
  EXPECT_EQ(CountBits(centre_6x6), 36);
  EXPECT_TRUE(centre_6x6 & square_bit[B2]);
  EXPECT_TRUE(centre_6x6 & square_bit[G7]);
  EXPECT_FALSE(centre_6x6 & square_bit[H7]);
  EXPECT_TRUE(dark_square_set & square_bit[A1]);
  EXPECT_TRUE(dark_square_set & square_bit[B2]);
  EXPECT_TRUE(light_square_set & square_bit[H1]);
  EXPECT_EQ(dark_square_set | light_square_set, ~0ull);
  EXPECT_EQ(dark_square_set & light_square_set, 0ull);
  EXPECT_EQ(files_a_to_d | files_e_to_h, ~0ull);
  EXPECT_EQ(files_b_to_g, ~(file_squares[0] | file_squares[7]));
  EXPECT_EQ(files_left_of[0], 0ull);
  EXPECT_EQ(files_left_of[7], ~file_squares[7]);
  EXPECT_EQ(inner_rank_7, Set({B7, C7, D7, E7, F7, G7}));
  EXPECT_EQ(white_rook_trap_kside[2], Set({G1, H1, H2}));
  EXPECT_EQ(black_rook_trap_qside[2], Set({A7, A8, B8}));
  EXPECT_EQ(black_fianchetto_kside, Set({G7, F8, H8}));
}

TEST(Masks, PerSquareTables) {
  EnsureEngineInitialised();
  Bitboard e4_front = 0;
  // Ranks and files count from 0, so r = 4..7 is ranks 5 to 8 and files 3 to 5 are d, e and f: 4
  // ranks times 3 files gives the 12 squares counted below.
  for (int r = 4; r < 8; r++) e4_front |= Set({SquareAt(r, 3), SquareAt(r, 4), SquareAt(r, 5)});
  EXPECT_EQ(white_passed_front[E4], e4_front);
  EXPECT_EQ(CountBits(white_passed_front[E4]), 12);
  Bitboard e5_front = 0;
  for (int r = 0; r < 4; r++) e5_front |= Set({SquareAt(r, 3), SquareAt(r, 4), SquareAt(r, 5)});
  EXPECT_EQ(black_passed_front[E5], e5_front);
  // The back ranks are left out: b1 is missing for a2, and g8 for h7 in the next check.
  EXPECT_EQ(beside_or_behind_diag[A2], Set({B2}));
  EXPECT_EQ(beside_or_ahead_diag[H7], Set({G7}));
  EXPECT_EQ(beside_or_behind_diag[E4], Set({D4, F4, D3, F3}));
  EXPECT_EQ(en_passant_neighbours[A4], Set({B4}));
  EXPECT_EQ(en_passant_neighbours[E3], 0ull);
  EXPECT_EQ(adjacent_files_ahead[A1], 0ull);
  EXPECT_EQ(adjacent_files_behind[B3], Set({A1, A2, C1, C2}));
  EXPECT_EQ(bare_king_flight_squares[H8], Set({G8, H7}));
  EXPECT_EQ(bare_king_flight_squares[E1], Set({D1, F1}));
  EXPECT_EQ(bare_king_flight_squares[E4], 0ull);
  EXPECT_EQ(bare_king_trap_squares[E1], Set({E3}));
  EXPECT_EQ(bare_king_trap_squares[A5], Set({C5}));
  EXPECT_EQ(bare_king_trap_squares[H8], Set({G6, H6, F7, F8}));
}

TEST(Masks, PawnRaceTables) {
  EnsureEngineInitialised();
  // The double step makes e2 as fast as e3: both pawns need five moves to queen.
  EXPECT_EQ(catch_white_pawn_wtm[E2], catch_white_pawn_wtm[E3]);
  EXPECT_EQ(catch_black_pawn_btm[E7], catch_black_pawn_btm[E6]);
  EXPECT_TRUE(catch_white_pawn_wtm[E4] & square_bit[E5]);  // 4 >= 3
  EXPECT_TRUE(catch_white_pawn_btm[E4] & square_bit[A3]);
  EXPECT_FALSE(catch_white_pawn_wtm[E4] & square_bit[A3]);
  struct Case {
    int pawn, king, queening, to_move, caught;
  };
  // Distances are in king moves, the larger of the file and rank gaps. From a3 to e8 that is
  // max(4, 5) = 5, so a pawn four steps from queening escapes when to_move is 1; with 0 the king
  // moves first and catches it.
  const Case cases[] = {
      {E4, E5, E8, 1, 1},  // pawn 4 >= king 3
      {E4, A4, E8, 1, 1},  // 4 >= 4
      {E4, A3, E8, 1, 0},  // 4 < 5
      {E4, A3, E8, 0, 1},  // 4 + 1 >= 5
      {E5, A1, E1, 1, 1},  // Black pawn: 4 >= 4
      {E5, A2, E1, 1, 1},  // 4 >= 4
      {E5, A6, E1, 1, 0},  // 4 < 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pawn * 100 + c.king);
    EXPECT_EQ(IsPawnCatchableByKing(c.pawn, c.king, c.queening, c.to_move), c.caught);
  }
  EXPECT_EQ(IsInOpposition(0, E1, E3), 1);
  EXPECT_EQ(IsInOpposition(0, E1, F4), 0);
  // f4 is three ranks and one file from e1, and counts only when the first argument is 1.
  EXPECT_EQ(IsInOpposition(1, E1, F4), 1);
  EXPECT_EQ(IsInOpposition(0, E1, F2), 1);
}

}  // namespace
