/*
 * Builds the square masks, derives a complete board state from its square array, and sets up the
 * start of a game. BuildSquareMasks has to run before the other two steps, which make their sets
 * from square_bit and its rotated forms. SetUpStartPosition either hands the stored start text to
 * the FEN reader or fills the array itself and calls RebuildBoardState. They work on the current
 * board of the global search_context, while castling rights and the en passant square come from
 * the given PlyState.
 */
#include "core/board.h"

#include <cstring>

#include "core/bits.h"
#include "core/context.h"
#include "core/fen.h"
#include "core/game_state.h"
#include "core/keys.h"
#include "core/masks.h"
#include "core/words.h"

Bitboard square_bit[65];
Bitboard square_clear[65];
Bitboard square_bit_rl90[65];
Bitboard square_bit_rl45[65];
Bitboard square_bit_rr45[65];
Bitboard square_clear_rl90[65];
Bitboard square_clear_rl45[65];
Bitboard square_clear_rr45[65];

Bitboard rank_squares[8];
Bitboard file_squares[8];
Bitboard high_bits_8;
Bitboard book_key_mask;
Bitboard tt_entry_keep_mask;
Bitboard castle_path_white_kside;
Bitboard castle_path_white_qside;
Bitboard castle_path_black_kside;
Bitboard castle_path_black_qside;

int wtm = 1;
// Empty means the standard array.
char start_fen[256] = "";

int32_t pawn_value = 100;
int32_t knight_value = 300;
int32_t bishop_value = 300;
int32_t rook_value = 500;
int32_t queen_value = 900;

void BuildSquareMasks() {
  Bitboard top = ComputeBitMask(1);
  for (int s = 0; s < 64; s++) {
    square_bit[s] = top >> s;
    square_bit_rl90[s] = top >> rl90_position[s];
    square_bit_rl45[s] = top >> rl45_position[s];
    square_bit_rr45[s] = top >> rr45_position[s];
    square_clear[s] = ~square_bit[s];
    square_clear_rl90[s] = ~square_bit_rl90[s];
    square_clear_rl45[s] = ~square_bit_rl45[s];
    square_clear_rr45[s] = ~square_bit_rr45[s];
  }
  // Index 64 stands for no square, as FindLowestSquare returns it for an empty set. The clear
  // masks are 0 there too, so an AND with one empties the whole set instead of leaving it
  // unchanged.
  square_bit[64] = square_clear[64] = 0;
  square_bit_rl90[64] = square_bit_rl45[64] = square_bit_rr45[64] = 0;
  square_clear_rl90[64] = square_clear_rl45[64] = square_clear_rr45[64] = 0;

  for (int i = 0; i < 8; i++) {
    rank_squares[i] = file_squares[i] = 0;
    for (int j = 0; j < 8; j++) {
      rank_squares[i] |= square_bit[SquareAt(i, j)];
      file_squares[i] |= square_bit[SquareAt(j, i)];
    }
  }
  high_bits_8 = ComputeBitMask(8);
  book_key_mask = ComputeBitMask(16);
  // Zero in bits 0 to 16 (128 - 111 = 17 low bits) and in bits 59 and 60 (the top two bits moved
  // down by three), one elsewhere.
  tt_entry_keep_mask = ~(ComputeBitMask(111) | ComputeBitMask(2) >> 3);
  castle_path_white_kside = square_bit[F1] | square_bit[G1];
  // Three squares on this side, since b1 also lies between the rook and the king.
  castle_path_white_qside = square_bit[B1] | square_bit[C1] | square_bit[D1];
  castle_path_black_kside = square_bit[F8] | square_bit[G8];
  castle_path_black_qside = square_bit[B8] | square_bit[C8] | square_bit[D8];
  BuildEvaluationSquareMasks();
}

// The sign of the code is ignored; kings and empty squares are worth 0.
int PieceValue(int code) {
  switch (code < 0 ? -code : code) {
    case kPawn: return pawn_value;
    case kKnight: return knight_value;
    case kBishop: return bishop_value;
    case kRook: return rook_value;
    case kQueen: return queen_value;
    default: return 0;
  }
}

// Only board[] and the rights and en passant square of `state` are read as input; sets, keys,
// counts and material are computed anew from them. The side to move does not enter hash_key here.
void RebuildBoardState(PlyState* state) {
  SearchContext* ctx = search_context;
  BoardState& b = ctx->current_board;
  b.hash_key = b.pawn_hash_key = 0;
  b.w_pawn = b.w_knight = b.w_bishop = b.w_rook = b.w_queen = 0;
  b.b_pawn = b.b_knight = b.b_bishop = b.b_rook = b.b_queen = 0;

  struct Kind {
    int code;
    Bitboard* white_set;
    Bitboard* black_set;
  };
  const Kind kinds[] = {{kPawn, &b.w_pawn, &b.b_pawn},
                        {kKnight, &b.w_knight, &b.b_knight},
                        {kBishop, &b.w_bishop, &b.b_bishop},
                        {kRook, &b.w_rook, &b.b_rook},
                        {kQueen, &b.w_queen, &b.b_queen}};
  for (const Kind& kind : kinds)
    for (int s = 0; s < 64; s++) {
      if (b.board[s] == kind.code)
        *kind.white_set |= square_bit[s];
      else if (b.board[s] == -kind.code)
        *kind.black_set |= square_bit[s];
      else
        continue;
      uint64_t key = PieceSquareKey(b.board[s], s);
      b.hash_key ^= key;
      if (kind.code == kPawn) b.pawn_hash_key ^= key;
    }
  // Expects one king of each colour: without one, the old king square would stay and still enter
  // the occupancy below.
  for (int s = 0; s < 64; s++) {
    if (b.board[s] == kKing) {
      b.white_king = static_cast<int8_t>(s);
      b.hash_key ^= white_king_keys[s];
    } else if (b.board[s] == -kKing) {
      b.black_king = static_cast<int8_t>(s);
      b.hash_key ^= black_king_keys[s];
    }
  }

  // 0 means no en passant square; a1 can never be one, so the number is free.
  if (state->ep_square) b.hash_key ^= en_passant_keys[state->ep_square];
  // A negative byte (castled in the search) holds no rights.
  const int white_rights = state->white_castling > 0 ? state->white_castling : 0;
  // Without the clamp, -1 & 1 would be 1 and count as a right still held.
  const int black_rights = state->black_castling > 0 ? state->black_castling : 0;
  // A key goes in for each missing right, so full rights (3) add nothing, while rights of 1 add
  // the key at index 1.
  if (!(white_rights & 1)) b.hash_key ^= castle_keys_white[0];
  if (!(white_rights & 2)) b.hash_key ^= castle_keys_white[1];
  if (!(black_rights & 1)) b.hash_key ^= castle_keys_black[0];
  if (!(black_rights & 2)) b.hash_key ^= castle_keys_black[1];

  b.bishops_queens = b.w_bishop | b.w_queen | b.b_bishop | b.b_queen;
  b.rooks_queens = b.w_rook | b.w_queen | b.b_rook | b.b_queen;
  b.white_occupancy = b.w_pawn | b.w_knight | b.w_bishop | b.w_rook | b.w_queen | square_bit[b.white_king];
  b.black_occupancy = b.b_pawn | b.b_knight | b.b_bishop | b.b_rook | b.b_queen | square_bit[b.black_king];

  b.occupancy_left90 = b.occupancy_left45 = b.occupancy_right45 = 0;
  for (int s = 0; s < 64; s++)
    if (b.board[s]) {
      b.occupancy_left90 |= square_bit_rl90[s];
      b.occupancy_left45 |= square_bit_rl45[s];
      b.occupancy_right45 |= square_bit_rr45[s];
    }

  b.white_pieces = b.white_minors = b.white_majors = b.white_pawns = 0;
  b.black_pieces = b.black_minors = b.black_majors = b.black_pawns = 0;
  b.material_evaluation = 0;
  for (int s = 0; s < 64; s++) {
    int code = b.board[s];
    if (code == 0 || code == kKing || code == -kKing) continue;
    bool white = code > 0;
    int kind = white ? code : -code;
    int8_t& pieces = white ? b.white_pieces : b.black_pieces;
    int8_t& minors = white ? b.white_minors : b.black_minors;
    int8_t& majors = white ? b.white_majors : b.black_majors;
    int8_t& pawns = white ? b.white_pawns : b.black_pawns;
    // The pieces count is weighted and leaves pawns out: a full side has 4 * 3 + 2 * 5 + 9 = 31. A
    // queen counts as two majors, so that side has 4 of them.
    switch (kind) {
      case kPawn: pawns++; break;
      case kKnight:
      case kBishop:
        pieces += 3;
        minors++;
        break;
      case kRook:
        pieces += 5;
        majors++;
        break;
      case kQueen:
        pieces += 9;
        majors += 2;
        break;
    }
    b.material_evaluation += white ? PieceValue(kind) : -PieceValue(kind);
  }
  // Counts kings and pawns too, 32 in the standard array.
  b.TotalPieces = static_cast<int8_t>(CountBits(b.white_occupancy | b.black_occupancy));

  // Rebuilding the root position empties the repetition list; deeper plies leave it alone.
  if (state == &ctx->ply_state[0]) ctx->seen_keys_top = -1;
}

// Gives 1 for an empty text or a second word starting with w, otherwise 0, also when there is no
// second word.
int StartTextSide() {
  // The second word, split at blanks and semicolons as the FEN reader's words are.
  const char* p = start_fen + std::strspn(start_fen, " ;");
  p += std::strcspn(p, " ;");
  p += std::strspn(p, " ;");
  return !start_fen[0] || *p == 'w';
}

void SetUpStartPosition(PlyState* state) {
  // A stored start text is read by the FEN reader. When that text fails, the reader
  // falls back here once more: then the text is dropped and the standard array used.
  static bool reading_start_fen = false;
  if (start_fen[0] && !reading_start_fen) {
    // The fallback call made by the reader skips this block, so the static words are not
    // overwritten while it reads them.
    static char buffers[kMaxWords][kWordSize];
    char* words[kMaxWords];
    for (int i = 0; i < kMaxWords; i++) words[i] = buffers[i];
    int count = SplitIntoWords(start_fen, words, " ;");
    // The text is judged with its own side to move, whatever side the game has now: a
    // replay gives Black the move of a text with Black to move through the record's
    // first "pass", so a Black king in check there is no fault.
    const int game_side = wtm;
    wtm = StartTextSide();
    reading_start_fen = true;
    const bool accepted = ParseFenPosition(state, count, words, 1);
    reading_start_fen = false;
    // After a failure the fallback has already set wtm to 1 for the standard array, so the saved
    // side is put back only on success.
    if (accepted) wtm = game_side;
    return;
  }
  // Reached with the flag set only from inside the reader. Dropping the text sends later calls
  // straight to the standard array.
  if (reading_start_fen) start_fen[0] = '\0';
  SearchContext* ctx = search_context;
  BoardState& b = ctx->current_board;
  std::memset(b.board, 0, sizeof b.board);
  state->reversible_plies = 0;
  lazy_margin = 200;
  positional_margin = 300;
  wtm = 1;
  static constexpr int8_t back_rank[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};
  for (int f = 0; f < 8; f++) {
    b.board[SquareAt(0, f)] = back_rank[f];
    b.board[SquareAt(1, f)] = kPawn;
    b.board[SquareAt(6, f)] = -kPawn;
    b.board[SquareAt(7, f)] = static_cast<int8_t>(-back_rank[f]);
  }
  state->white_castling = state->black_castling = 3;
  state->ep_square = 0;
  // Has to follow the rights and the en passant square, which go into the key. At the root it also
  // resets seen_keys_top to -1, so the key below lands at index 0.
  RebuildBoardState(state);
  // The game position at the root belongs in the repetition list, so a repetition
  // through it is seen.
  if (state == &ctx->ply_state[0]) ctx->seen_keys[++ctx->seen_keys_top] = b.hash_key;
}
