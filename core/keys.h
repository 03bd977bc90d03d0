// The random hash keys, drawn once at start-up from the program's own generator in a
// fixed order, so the keys (and book files built with them) are the same in every run.
#pragma once

#include <cstdint>

extern uint64_t white_pawn_keys[64], black_pawn_keys[64];
extern uint64_t white_knight_keys[64], black_knight_keys[64];
extern uint64_t white_bishop_keys[64], black_bishop_keys[64];
extern uint64_t white_rook_keys[64], black_rook_keys[64];
extern uint64_t white_queen_keys[64], black_queen_keys[64];
extern uint64_t white_king_keys[64], black_king_keys[64];
extern uint64_t castle_keys_white[2];  // [0] king side, [1] queen side
extern uint64_t castle_keys_black[2];
extern uint64_t en_passant_keys[65];  // by target square; entry 0 is 0
extern uint64_t book_side_keys[2];

// Fills every key table with 838 draws; the generator must not have been used before.
void BuildZobristKeys();

// Key of the man with signed piece code `code` on `square` (0 for an empty square).
uint64_t PieceSquareKey(int code, int square);
