/*
 * Fills the tables of random numbers from which position keys are combined by XOR, and looks up
 * the number for a man on a square. All tables draw from one generator in turn, so the order of
 * the draws is part of the result: moving a line changes the keys.
 */
#include "core/keys.h"

#include "core/random.h"
#include "core/types.h"

uint64_t white_pawn_keys[64], black_pawn_keys[64];
uint64_t white_knight_keys[64], black_knight_keys[64];
uint64_t white_bishop_keys[64], black_bishop_keys[64];
uint64_t white_rook_keys[64], black_rook_keys[64];
uint64_t white_queen_keys[64], black_queen_keys[64];
uint64_t white_king_keys[64], black_king_keys[64];
uint64_t castle_keys_white[2];
uint64_t castle_keys_black[2];
uint64_t en_passant_keys[65];
uint64_t book_side_keys[2];

void BuildZobristKeys() {
  // The twelve tables are filled square by square, not one after another. That takes 12 x 64 = 768
  // draws; 4, 64 and 2 follow, 838 in all.
  for (int s = 0; s < 64; s++) {
    white_pawn_keys[s] = DrawRandomU64();
    black_pawn_keys[s] = DrawRandomU64();
    white_knight_keys[s] = DrawRandomU64();
    black_knight_keys[s] = DrawRandomU64();
    white_bishop_keys[s] = DrawRandomU64();
    black_bishop_keys[s] = DrawRandomU64();
    white_rook_keys[s] = DrawRandomU64();
    black_rook_keys[s] = DrawRandomU64();
    white_queen_keys[s] = DrawRandomU64();
    black_queen_keys[s] = DrawRandomU64();
    white_king_keys[s] = DrawRandomU64();
    black_king_keys[s] = DrawRandomU64();
  }
  castle_keys_white[0] = DrawRandomU64();
  castle_keys_black[0] = DrawRandomU64();
  castle_keys_white[1] = DrawRandomU64();
  castle_keys_black[1] = DrawRandomU64();
  // Zero stands for no target and takes no draw; XOR with it changes nothing.
  en_passant_keys[0] = 0;
  // Entry 64 lies beyond the last square, but without its draw the book keys would get other
  // numbers.
  for (int s = 1; s <= 64; s++) en_passant_keys[s] = DrawRandomU64();
  book_side_keys[0] = DrawRandomU64();
  book_side_keys[1] = DrawRandomU64();
}

uint64_t PieceSquareKey(int code, int square) {
  switch (code) {
    case kPawn: return white_pawn_keys[square];
    case kKnight: return white_knight_keys[square];
    case kBishop: return white_bishop_keys[square];
    case kRook: return white_rook_keys[square];
    case kQueen: return white_queen_keys[square];
    case kKing: return white_king_keys[square];
    case -kPawn: return black_pawn_keys[square];
    case -kKnight: return black_knight_keys[square];
    case -kBishop: return black_bishop_keys[square];
    case -kRook: return black_rook_keys[square];
    case -kQueen: return black_queen_keys[square];
    case -kKing: return black_king_keys[square];
    default: return 0;
  }
}
