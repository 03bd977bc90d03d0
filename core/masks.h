// Pawn and evaluation masks: fixed square sets read by the evaluation, the move
// generators and ApplyMove, built once at start-up after the square masks; and the
// two geometric tests of the pawn-race code. Entries for squares a table does not
// cover are empty.
#pragma once

#include "core/types.h"

// Files and areas.
extern Bitboard files_a_to_c, files_a_to_d, files_e_to_h, files_f_to_h, files_b_to_g;
extern Bitboard centre_6x6;                         // b2 to g7
extern Bitboard dark_square_set, light_square_set;  // a1 is dark
extern Bitboard inner_rank_2, inner_rank_7;         // b2-g2, b7-g7
extern Bitboard not_file_a;                         // every square off file a
extern Bitboard not_file_h;                         // every square off file h
extern Bitboard rank_3_squares, rank_6_squares;
extern Bitboard white_bishop_trap_squares;                       // a7 h7 b8 g8
extern Bitboard black_bishop_trap_squares;                       // b1 g1 a2 h2
extern Bitboard white_fianchetto_qside, white_fianchetto_kside;  // a1 c1 b2; f1 h1 g2
extern Bitboard black_fianchetto_qside, black_fianchetto_kside;  // b7 a8 c8; g7 f8 h8
extern Bitboard shelter_pair_f3g3, shelter_pair_g3h3, shelter_pair_a3b3, shelter_pair_b3c3;
extern Bitboard shelter_pair_f6g6, shelter_pair_g6h6, shelter_pair_a6b6, shelter_pair_b6c6;

// Rook squares trapped by the own king: [0] king on the a/h-file, [1] on b/g, [2] on c/f.
extern Bitboard white_rook_trap_qside[3], white_rook_trap_kside[3];
extern Bitboard black_rook_trap_qside[3], black_rook_trap_kside[3];

extern Bitboard files_left_of[8];  // every square on a file before file f

// By square.
extern Bitboard adjacent_files_of[64];         // both neighbouring files
extern Bitboard white_passed_front[64];        // same and neighbouring files, ranks above
extern Bitboard black_passed_front[64];        // same and neighbouring files, ranks below
extern Bitboard adjacent_files_ahead[64];      // neighbouring files, ranks above (ranks 2-7)
extern Bitboard adjacent_files_behind[64];     // neighbouring files, ranks below (ranks 2-7)
extern Bitboard beside_squares[64];            // left and right neighbours (ranks 2-7)
extern Bitboard beside_or_behind_diag[64];     // beside, and beside the square behind (ranks 2-7)
extern Bitboard beside_or_ahead_diag[64];      // beside, and beside the square ahead (ranks 2-7)
extern Bitboard en_passant_neighbours[64];     // beside squares, ranks 4 and 5
extern Bitboard bare_king_trap_squares[64];    // edge squares: enemy king squares that confine a bare king
extern Bitboard bare_king_flight_squares[64];  // edge squares: the king's flight squares along the edge
// King squares from which the defending king catches a pawn on the square (ranks 2-7),
// with the pawn's side to move (wtm: White to move) or not.
extern Bitboard catch_white_pawn_wtm[64], catch_white_pawn_btm[64];
extern Bitboard catch_black_pawn_wtm[64], catch_black_pawn_btm[64];

// Start-up builders; they run after the single-square masks exist.
// The evaluation's share of BuildSquareMasks: the file, rank-trap, shelter, bare-king
// and beside masks and files_left_of.
void BuildEvaluationSquareMasks();
// Fills the pawn-structure masks; runs at start-up after BuildAttackTables.
void BuildPawnStructureMasks();
// Fills the four catch tables; runs after BuildPawnStructureMasks.
void BuildPawnRaceMasks();

// 1 when the king reaches the queening square in time: the pawn's rank distance to
// it, plus 1 when the pawn's side is not to move, is at least the king's distance.
int IsPawnCatchableByKing(int pawn_square, int king_square, int queening_square, int pawn_side_to_move);

// 1 when the rank distance is at most 1 or side_flag is set; else 1 when both the rank
// and the file distance are even.
int IsInOpposition(int side_flag, int square_a, int square_b);
