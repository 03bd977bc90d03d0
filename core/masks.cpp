/*
 * Turns board geometry into lookup tables, so that a question about a square becomes one array
 * read and an AND. The builders combine square_bit, file_squares and rank_squares, which must be
 * filled beforehand, and write globals that stay zero until then. Each builder clears or assigns
 * what it later adds to, so a second run gives the same tables. BuildPawnRaceMasks tabulates the
 * answers of IsPawnCatchableByKing for each pawn square from a2 to h7 against each king square.
 */
#include "core/masks.h"

#include <initializer_list>

#include "core/board.h"

Bitboard files_a_to_c, files_a_to_d, files_e_to_h, files_f_to_h, files_b_to_g;
Bitboard centre_6x6;
Bitboard dark_square_set, light_square_set;
Bitboard inner_rank_2, inner_rank_7;
Bitboard not_file_a, not_file_h;
Bitboard rank_3_squares, rank_6_squares;
Bitboard white_bishop_trap_squares, black_bishop_trap_squares;
Bitboard white_fianchetto_qside, white_fianchetto_kside;
Bitboard black_fianchetto_qside, black_fianchetto_kside;
Bitboard shelter_pair_f3g3, shelter_pair_g3h3, shelter_pair_a3b3, shelter_pair_b3c3;
Bitboard shelter_pair_f6g6, shelter_pair_g6h6, shelter_pair_a6b6, shelter_pair_b6c6;
Bitboard white_rook_trap_qside[3], white_rook_trap_kside[3];
Bitboard black_rook_trap_qside[3], black_rook_trap_kside[3];
Bitboard files_left_of[8];
Bitboard adjacent_files_of[64];
Bitboard white_passed_front[64];
Bitboard black_passed_front[64];
Bitboard adjacent_files_ahead[64];
Bitboard adjacent_files_behind[64];
Bitboard beside_squares[64];
Bitboard beside_or_behind_diag[64];
Bitboard beside_or_ahead_diag[64];
Bitboard en_passant_neighbours[64];
Bitboard bare_king_trap_squares[64];
Bitboard bare_king_flight_squares[64];
Bitboard catch_white_pawn_wtm[64], catch_white_pawn_btm[64];
Bitboard catch_black_pawn_wtm[64], catch_black_pawn_btm[64];

namespace {

Bitboard Squares(std::initializer_list<int> squares) {
  Bitboard set = 0;
  for (int s : squares) set |= square_bit[s];
  return set;
}

// Files -1 and 8 give an empty set, so callers may ask for f - 1 and f + 1 without a bounds test;
// file a then has file b as its one neighbour.
Bitboard FileSquares(int file) { return file >= 0 && file < 8 ? file_squares[file] : 0; }

// Rank and file are tested separately because square numbers wrap: the number before a4 belongs to
// h3, while file -1 yields nothing here.
Bitboard SquareIfOnBoard(int rank, int file) {
  return rank >= 0 && rank < 8 && file >= 0 && file < 8 ? square_bit[SquareAt(rank, file)] : 0;
}

// Ranks strictly above (direction +1) or below (-1) rank r.
Bitboard RanksBeyond(int rank, int direction) {
  Bitboard set = 0;
  // Rank index 3 with +1 collects indices 4 to 7; index 7 with +1 leaves the set empty.
  for (int r = rank + direction; r >= 0 && r < 8; r += direction) set |= rank_squares[r];
  return set;
}

}  // namespace

void BuildEvaluationSquareMasks() {
  files_a_to_c = file_squares[0] | file_squares[1] | file_squares[2];
  // Reuses files_a_to_c, so the order of these two lines matters; files_e_to_h depends on
  // files_f_to_h in the same way.
  files_a_to_d = files_a_to_c | file_squares[3];
  files_f_to_h = file_squares[5] | file_squares[6] | file_squares[7];
  files_e_to_h = files_f_to_h | file_squares[4];
  inner_rank_2 = Squares({B2, C2, D2, E2, F2, G2});
  inner_rank_7 = Squares({B7, C7, D7, E7, F7, G7});
  white_bishop_trap_squares = Squares({A7, H7, B8, G8});
  black_bishop_trap_squares = Squares({B1, G1, A2, H2});
  // The three sets are nested: a2, then a1 added, then b1, as a king further from the corner shuts
  // in more squares.
  white_rook_trap_qside[0] = Squares({A2});
  white_rook_trap_qside[1] = Squares({A1, A2});
  white_rook_trap_qside[2] = Squares({A1, B1, A2});
  white_rook_trap_kside[0] = Squares({H2});
  white_rook_trap_kside[1] = Squares({H1, H2});
  white_rook_trap_kside[2] = Squares({G1, H1, H2});
  black_rook_trap_qside[0] = Squares({A7});
  black_rook_trap_qside[1] = Squares({A7, A8});
  black_rook_trap_qside[2] = Squares({A7, A8, B8});
  black_rook_trap_kside[0] = Squares({H7});
  black_rook_trap_kside[1] = Squares({H7, H8});
  black_rook_trap_kside[2] = Squares({G8, H7, H8});
  shelter_pair_f3g3 = Squares({F3, G3});
  shelter_pair_g3h3 = Squares({G3, H3});
  shelter_pair_a3b3 = Squares({A3, B3});
  shelter_pair_b3c3 = Squares({B3, C3});
  shelter_pair_f6g6 = Squares({F6, G6});
  shelter_pair_g6h6 = Squares({G6, H6});
  shelter_pair_a6b6 = Squares({A6, B6});
  shelter_pair_b6c6 = Squares({B6, C6});

  for (int f = 0; f < 8; f++) {
    files_left_of[f] = 0;
    // The strict g < f leaves the entry for file a empty; entry 3 holds files a, b and c.
    for (int g = 0; g < f; g++) files_left_of[f] |= file_squares[g];
  }

  // These zeros remain on the first and last ranks of the beside tables and on the inner squares
  // of the bare-king tables.
  for (int s = 0; s < 64; s++) {
    beside_squares[s] = beside_or_behind_diag[s] = beside_or_ahead_diag[s] = 0;
    bare_king_trap_squares[s] = bare_king_flight_squares[s] = 0;
  }
  // This needs its own pass: the next loop reads beside_squares[s + 8], which would still be zero
  // if the two were merged.
  for (int s = A2; s <= H7; s++) {
    int r = RankOf(s), f = FileOf(s);
    beside_squares[s] = SquareIfOnBoard(r, f - 1) | SquareIfOnBoard(r, f + 1);
  }
  for (int s = A2; s <= H7; s++) {
    // For e4 this gives d4 and f4 plus d3 and f3; the next line gives d4 and f4 plus d5 and f5.
    beside_or_behind_diag[s] = beside_squares[s] | (RankOf(s) > 1 ? beside_squares[s - 8] : 0);
    beside_or_ahead_diag[s] = beside_squares[s] | (RankOf(s) < 6 ? beside_squares[s + 8] : 0);
  }

  // A bare king on e1 is matched with an enemy king on e3, directly opposite, and has d1 and f1 as
  // flight squares. Corners are excluded because f - 1 or f + 1 would leave the board.
  for (int f = 1; f <= 6; f++) {
    bare_king_trap_squares[SquareAt(0, f)] = square_bit[SquareAt(2, f)];
    bare_king_trap_squares[SquareAt(7, f)] = square_bit[SquareAt(5, f)];
    bare_king_flight_squares[SquareAt(0, f)] =
        square_bit[SquareAt(0, f - 1)] | square_bit[SquareAt(0, f + 1)];
    bare_king_flight_squares[SquareAt(7, f)] =
        square_bit[SquareAt(7, f - 1)] | square_bit[SquareAt(7, f + 1)];
  }
  for (int r = 1; r <= 6; r++) {
    bare_king_trap_squares[SquareAt(r, 0)] = square_bit[SquareAt(r, 2)];
    bare_king_trap_squares[SquareAt(r, 7)] = square_bit[SquareAt(r, 5)];
    bare_king_flight_squares[SquareAt(r, 0)] =
        square_bit[SquareAt(r - 1, 0)] | square_bit[SquareAt(r + 1, 0)];
    bare_king_flight_squares[SquareAt(r, 7)] =
        square_bit[SquareAt(r - 1, 7)] | square_bit[SquareAt(r + 1, 7)];
  }
  // A corner lies on two edges and so gets a pair of squares for each: for a1, c1 and c2 along the
  // rank, a3 and b3 along the file.
  bare_king_trap_squares[A1] = Squares({C1, C2, A3, B3});
  bare_king_trap_squares[H1] = Squares({F1, F2, G3, H3});
  bare_king_trap_squares[A8] = Squares({A6, B6, C7, C8});
  bare_king_trap_squares[H8] = Squares({G6, H6, F7, F8});
  bare_king_flight_squares[A1] = Squares({B1, A2});
  bare_king_flight_squares[H1] = Squares({G1, H2});
  bare_king_flight_squares[A8] = Squares({B8, A7});
  bare_king_flight_squares[H8] = Squares({G8, H7});
}

void BuildPawnStructureMasks() {
  not_file_a = ~file_squares[0];
  not_file_h = ~file_squares[7];
  files_b_to_g = 0;
  for (int f = 1; f <= 6; f++) files_b_to_g |= file_squares[f];
  dark_square_set = light_square_set = centre_6x6 = 0;
  for (int s = 0; s < 64; s++) {
    // Zero-based indices are summed: a1 gives 0 + 0, even and dark; h1 gives 0 + 7, odd and light.
    if ((RankOf(s) + FileOf(s)) % 2 == 0)
      dark_square_set |= square_bit[s];
    else
      light_square_set |= square_bit[s];
    if (RankOf(s) >= 1 && RankOf(s) <= 6 && FileOf(s) >= 1 && FileOf(s) <= 6) centre_6x6 |= square_bit[s];
  }
  white_fianchetto_qside = Squares({A1, C1, B2});
  white_fianchetto_kside = Squares({F1, H1, G2});
  black_fianchetto_qside = Squares({B7, A8, C8});
  black_fianchetto_kside = Squares({G7, F8, H8});
  rank_3_squares = rank_squares[2];
  rank_6_squares = rank_squares[5];

  for (int s = 0; s < 64; s++) {
    int r = RankOf(s), f = FileOf(s);
    Bitboard neighbours = FileSquares(f - 1) | FileSquares(f + 1);
    adjacent_files_of[s] = neighbours;
    // From e4 this covers d5 to d8, e5 to e8 and f5 to f8. The pawn's own rank is left out, so a
    // man beside it does not count.
    white_passed_front[s] = (neighbours | file_squares[f]) & RanksBeyond(r, 1);
    black_passed_front[s] = (neighbours | file_squares[f]) & RanksBeyond(r, -1);
    bool inner = r >= 1 && r <= 6;
    adjacent_files_ahead[s] = inner ? neighbours & RanksBeyond(r, 1) : 0;
    adjacent_files_behind[s] = inner ? neighbours & RanksBeyond(r, -1) : 0;
    // Indices 3 and 4 are the ranks where White's and Black's double steps land. An edge square
    // has one neighbour: a4 gives b4.
    en_passant_neighbours[s] = (r == 3 || r == 4) ? SquareIfOnBoard(r, f - 1) | SquareIfOnBoard(r, f + 1) : 0;
  }
}

void BuildPawnRaceMasks() {
  for (int s = 0; s < 64; s++)
    catch_white_pawn_wtm[s] = catch_white_pawn_btm[s] = catch_black_pawn_wtm[s] = catch_black_pawn_btm[s] = 0;
  for (int s = A2; s <= H7; s++) {
    // The double step saves a move: e2 is treated as e3, five ranks from e8, matching the moves
    // e4, e5, e6, e7 and e8.
    int white_from = RankOf(s) == 1 ? s + 8 : s;  // a pawn on its second rank counts from its third
    int black_from = RankOf(s) == 6 ? s - 8 : s;
    int white_queen = SquareAt(7, FileOf(s));
    int black_queen = SquareAt(0, FileOf(s));
    for (int k = 0; k < 64; k++) {
      if (IsPawnCatchableByKing(white_from, k, white_queen, 1)) catch_white_pawn_wtm[s] |= square_bit[k];
      if (IsPawnCatchableByKing(white_from, k, white_queen, 0)) catch_white_pawn_btm[s] |= square_bit[k];
      // The last argument says whether the pawn's own side moves, so White to move means 0 for a
      // black pawn, the reverse of the white calls.
      if (IsPawnCatchableByKing(black_from, k, black_queen, 0)) catch_black_pawn_wtm[s] |= square_bit[k];
      if (IsPawnCatchableByKing(black_from, k, black_queen, 1)) catch_black_pawn_btm[s] |= square_bit[k];
    }
  }
}

int IsPawnCatchableByKing(int pawn_square, int king_square, int queening_square, int pawn_side_to_move) {
  // A king that moves first gains one step. For a white pawn on a5 and a king on e8, the pawn
  // needs 3 and the king 4: out of reach with White to move, caught with Black to move.
  int pawn_distance = RankDistance(queening_square, pawn_square) + (pawn_side_to_move ? 0 : 1);
  // Equality counts as caught, since the king can then take on the queening square right after the
  // promotion. Only distances enter: men in the way and guarded squares are ignored.
  return pawn_distance >= KingDistance(king_square, queening_square) ? 1 : 0;
}

int IsInOpposition(int side_flag, int square_a, int square_b) {
  int rank_distance = RankDistance(square_a, square_b);
  int file_distance = FileDistance(square_a, square_b);
  if (rank_distance <= 1 || side_flag) return 1;
  // Squares e4 and e6 are 2 ranks and 0 files apart and give 1; e4 and d6 fail on the file
  // distance.
  return (rank_distance % 2 == 0 && file_distance % 2 == 0) ? 1 : 0;
}
