// The position record, the per-ply state, the square numberings with their
// single-square masks, and the routines that set up a position wholesale.
#pragma once

#include <array>
#include <cstdint>

#include "core/types.h"

struct BoardState {
  Bitboard white_occupancy;    // all White men, king included
  Bitboard black_occupancy;    // all Black men, king included
  Bitboard occupancy_left90;   // all men, rotated-left-90 numbering
  Bitboard occupancy_left45;   // all men, rotated-left-45 numbering
  Bitboard occupancy_right45;  // all men, rotated-right-45 numbering
  Bitboard rooks_queens;       // rooks and queens of both colours
  Bitboard bishops_queens;     // bishops and queens of both colours
  Bitboard w_pawn, w_knight, w_bishop, w_rook, w_queen;
  Bitboard b_pawn, b_knight, b_bishop, b_rook, b_queen;
  uint64_t hash_key;            // men on squares, en-passant target, castling rights not held
  uint64_t pawn_hash_key;       // pawns of both colours only
  int32_t material_evaluation;  // piece values, White minus Black (kings count 0)
  int8_t white_king, black_king;
  int8_t board[64];  // piece code per square, White positive, Black negative
  int8_t white_pieces;  // 3 per knight or bishop, 5 per rook, 9 per queen
  int8_t white_minors;  // knights and bishops
  int8_t white_majors;  // 1 per rook, 2 per queen
  int8_t white_pawns;
  int8_t black_pieces, black_minors, black_majors, black_pawns;
  int8_t TotalPieces;  // men on the board, kings included
};

struct PlyState {
  uint8_t ep_square;      // square a double-stepping pawn passed over when an enemy pawn can take it; 0 none
  int8_t white_castling;  // bit 0 king side, bit 1 queen side; -p: castled at search ply p
  int8_t black_castling;
  uint8_t reversible_plies;  // plies since the last capture or pawn move
};

// Castling bytes hold rights only while positive.
inline constexpr bool HasCastlingRights(int8_t castling) { return castling > 0; }

// Rotated numberings: every file and diagonal is a contiguous run of positions.
// Left 90: 8 * file + 7 - rank. Left 45: diagonals of constant file + rank, a1 first,
// each in increasing file. Right 45: diagonals of constant rank - file, h1 first,
// each in increasing rank.
namespace board_detail {
constexpr int DiagonalStart(int d) { return d <= 7 ? d * (d + 1) / 2 : 64 - (15 - d) * (16 - d) / 2; }
constexpr std::array<int, 64> MakeLeft90() {
  std::array<int, 64> t{};
  for (int s = 0; s < 64; s++) t[s] = 8 * FileOf(s) + 7 - RankOf(s);
  return t;
}
constexpr std::array<int, 64> MakeLeft45() {
  std::array<int, 64> t{};
  for (int s = 0; s < 64; s++) {
    int d = FileOf(s) + RankOf(s);
    int first_file = d <= 7 ? 0 : d - 7;
    t[s] = DiagonalStart(d) + FileOf(s) - first_file;
  }
  return t;
}
constexpr std::array<int, 64> MakeRight45() {
  std::array<int, 64> t{};
  for (int s = 0; s < 64; s++) {
    int k = RankOf(s) - FileOf(s) + 7;
    int first_rank = k <= 7 ? 0 : k - 7;
    t[s] = DiagonalStart(k) + RankOf(s) - first_rank;
  }
  return t;
}
constexpr std::array<int, 64> Invert(const std::array<int, 64>& map) {
  std::array<int, 64> t{};
  for (int s = 0; s < 64; s++) t[map[s]] = s;
  return t;
}
}  // namespace board_detail

inline constexpr std::array<int, 64> rl90_position = board_detail::MakeLeft90();
inline constexpr std::array<int, 64> rl45_position = board_detail::MakeLeft45();
inline constexpr std::array<int, 64> rr45_position = board_detail::MakeRight45();
inline constexpr std::array<int, 64> rl45_square = board_detail::Invert(rl45_position);

// Single-square masks by square; entry 64 of all eight is the empty set.
extern Bitboard square_bit[65];
extern Bitboard square_clear[65];
extern Bitboard square_bit_rl90[65];
extern Bitboard square_bit_rl45[65];
extern Bitboard square_bit_rr45[65];
extern Bitboard square_clear_rl90[65];
extern Bitboard square_clear_rl45[65];
extern Bitboard square_clear_rr45[65];

extern Bitboard rank_squares[8];  // rank 1 first
extern Bitboard file_squares[8];  // file a first
extern Bitboard high_bits_8;         // rank 1
extern Bitboard book_key_mask;       // the 16 most significant bits
extern Bitboard tt_entry_keep_mask;  // clears bound type and value of a table entry's first two words
extern Bitboard castle_path_white_kside;  // f1 g1
extern Bitboard castle_path_white_qside;  // b1 c1 d1
extern Bitboard castle_path_black_kside;  // f8 g8
extern Bitboard castle_path_black_qside;  // b8 c8 d8

extern int wtm;  // the game's side to move: 1 White, 0 Black
extern char start_fen[256];  // stored start position text; empty means the standard array

// The side to move of the game's start position: White for the standard array, else
// that of start_fen as the FEN reader takes it (Black unless its second word is "w").
int StartTextSide();

// Fills the single-square, line and fixed masks, and the evaluation masks.
// Runs at start-up after BuildBitScanTables and before BuildZobristKeys.
void BuildSquareMasks();

// Recomputes every field of the context's BoardState from its board array with the
// en-passant square and castling bytes of `state`; with the ply-0 state the
// repetition list is emptied too.
void RebuildBoardState(PlyState* state);

// Sets up the game's start position (start_fen when it is set) in the context's
// BoardState and in `state`. The standard array gives White the move; a stored text
// leaves the game's side to move as it was (White when the text is refused).
void SetUpStartPosition(PlyState* state);

// The piece values: slots 1-5 of the evaluation parameter table (search/eval/terms.h),
// which the material count reads. Commands change them ("evaluation", personality files).
extern int32_t pawn_value;    // 1 "pawn value"
extern int32_t knight_value;  // 2 "knight value"
extern int32_t bishop_value;  // 3 "bishop value"
extern int32_t rook_value;    // 4 "rook value"
extern int32_t queen_value;   // 5 "queen value"

// Piece value by code (0 for empty and king), read from the piece values above.
int PieceValue(int code);
