/*
 * Checks the square numberings, masks and start position against values worked out by hand or
 * rebuilt from their definition. The rotated numberings come first, because the masks for the
 * turned boards are built on them. The last two tests share the global search_context, so they
 * call EnsureEngineInitialised and set up ply 0 before reading anything. RebuildBoardState then
 * serves as the yardstick, since it derives the whole board record from a ply state.
 */
#include "core/board.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/bits.h"
#include "core/context.h"
#include "core/keys.h"
#include "support/test_support.h"

TEST(Board, RotatedNumberings) {
  const struct {
    int square, left90, left45, right45;
  } cases[] = {
      {A1, 7, 0, 28},  {B1, 15, 2, 21},  {H1, 63, 35, 0},  {A2, 6, 1, 36},
      {A8, 0, 28, 63}, {B8, 8, 36, 62},  {H8, 56, 63, 35}, {G1, 55, 27, 1},
      {H2, 62, 42, 2}, {F1, 47, 20, 3},  {C1, 23, 5, 15},  {B2, 14, 4, 28 + 1},
  };
  for (const auto& c : cases) {
    // The left-90 position is 8 * file + 7 - rank: b1 gives 8 + 7 - 0 = 15.
    EXPECT_EQ(rl90_position[c.square], c.left90) << c.square;
    EXPECT_EQ(rl45_position[c.square], c.left45) << c.square;
    EXPECT_EQ(rr45_position[c.square], c.right45) << c.square;
    // rl45_square is the inverse table, so going to a rotated position and back must return the
    // same square.
    EXPECT_EQ(rl45_square[c.left45], c.square);
  }
  // Every line is a contiguous run of positions.
  for (int f = 0; f < 8; f++) {
    // Going up a file lowers the position by one per rank: a1 is 7, a2 is 6, a8 is 0.
    for (int r = 0; r < 8; r++) EXPECT_EQ(rl90_position[SquareAt(r, f)], rl90_position[SquareAt(0, f)] - r);
  }
  for (int s = 0; s < 64; s++) {
    if (FileOf(s) > 0 && RankOf(s) < 7) {
      // A step of 7 goes one file left and one rank up, as from b1 (position 2) to a2 (position
      // 1).
      EXPECT_EQ(rl45_position[s + 7], rl45_position[s] - 1);
    }
    if (FileOf(s) < 7 && RankOf(s) < 7) {
      // A step of 9 goes one file right and one rank up, as from a1 (28) to b2 (29).
      EXPECT_EQ(rr45_position[s + 9], rr45_position[s] + 1);
    }
  }
}

TEST(Board, SquareMasks) {
  EnsureEngineInitialised();
  for (int s = 0; s < 64; s++) {
    // Square 0 (a1) is the top bit and square 63 (h8) the lowest, so rank 1 fills the highest
    // byte.
    EXPECT_EQ(square_bit[s], Bitboard{1} << (63 - s));
    EXPECT_EQ(square_clear[s], ~square_bit[s]);
    EXPECT_EQ(square_bit_rl45[s], Bitboard{1} << (63 - rl45_position[s]));
    EXPECT_EQ(square_clear_rr45[s], ~(Bitboard{1} << (63 - rr45_position[s])));
  }
  // Index 64 is one past h8 and yields an empty mask. The clear tables hold 0 there too, not all
  // ones, so ANDing with that entry empties a set.
  for (Bitboard* table : {square_bit, square_clear, square_bit_rl90, square_bit_rl45, square_bit_rr45,
                          square_clear_rl90, square_clear_rl45, square_clear_rr45})
    EXPECT_EQ(table[64], 0u);
  EXPECT_EQ(rank_squares[0], 0xFF00000000000000ull);
  EXPECT_EQ(file_squares[0], 0x8080808080808080ull);
  EXPECT_EQ(file_squares[7], 0x0101010101010101ull);
  EXPECT_EQ(high_bits_8, 0xFF00000000000000ull);
  EXPECT_EQ(book_key_mask, 0xFFFF000000000000ull);
  EXPECT_EQ(tt_entry_keep_mask, 0xE7FFFFFFFFFE0000ull);
  EXPECT_EQ(castle_path_white_kside, square_bit[F1] | square_bit[G1]);
  // The queen-side path includes b8, which the king never crosses, because the rook has to pass
  // over it.
  EXPECT_EQ(castle_path_black_qside, square_bit[B8] | square_bit[C8] | square_bit[D8]);
}

TEST(Board, StartPositionIsSelfConsistent) {
  EnsureEngineInitialised();
  SearchContext* ctx = search_context;
  SetUpStartPosition(&ctx->ply_state[0]);
  BoardState start = ctx->current_board;
  EXPECT_EQ(start.TotalPieces, 32);
  // 31 is the sum of a queen at 9, two rooks at 5 and four minor pieces at 3; pawns are not in it.
  EXPECT_EQ(start.white_pieces, 31);
  EXPECT_EQ(start.black_pieces, 31);
  EXPECT_EQ(start.white_minors, 4);
  // Two rooks and one queen give 4 because the queen counts twice.
  EXPECT_EQ(start.white_majors, 4);
  EXPECT_EQ(start.white_pawns, 8);
  EXPECT_EQ(start.black_pawns, 8);
  EXPECT_EQ(start.material_evaluation, 0);
  EXPECT_EQ(start.white_king, E1);
  EXPECT_EQ(start.black_king, E8);
  EXPECT_EQ(ctx->ply_state[0].white_castling, 3);
  EXPECT_EQ(ctx->ply_state[0].black_castling, 3);
  EXPECT_EQ(wtm, 1);
  EXPECT_EQ(start.w_pawn, rank_squares[1]);
  EXPECT_EQ(start.b_pawn, rank_squares[6]);
  EXPECT_EQ(start.white_occupancy, rank_squares[0] | rank_squares[1]);
  EXPECT_EQ(start.rooks_queens, square_bit[A1] | square_bit[H1] | square_bit[D1] | square_bit[A8] |
                                    square_bit[H8] | square_bit[D8]);

  // Keys from their definition: every man, no castling keys (all rights held).
  uint64_t key = 0, pawn_key = 0;
  // Black men are stored as negative codes, so a pawn of either colour has to be tested with both
  // signs.
  for (int s = 0; s < 64; s++) {
    key ^= PieceSquareKey(start.board[s], s);
    if (start.board[s] == kPawn || start.board[s] == -kPawn) pawn_key ^= PieceSquareKey(start.board[s], s);
  }
  EXPECT_EQ(start.hash_key, key);
  EXPECT_EQ(start.pawn_hash_key, pawn_key);
  Bitboard occupied = 0;
  for (int s = 0; s < 64; s++)
    if (start.board[s]) occupied |= square_bit_rl90[s];
  EXPECT_EQ(start.occupancy_left90, occupied);

  // The game position at the root is the first entry of the repetition list.
  EXPECT_EQ(ctx->seen_keys_top, 0);
  EXPECT_EQ(ctx->seen_keys[0], start.hash_key);

  // A fresh rebuild reproduces the record byte for byte.
  RebuildBoardState(&ctx->ply_state[0]);
  // memcmp covers every byte of the record, including fields that have no expectation of their own
  // above.
  EXPECT_EQ(std::memcmp(&start, &ctx->current_board, sizeof start), 0);
}

TEST(Board, CastlingAndEnPassantKeys) {
  EnsureEngineInitialised();
  SearchContext* ctx = search_context;
  SetUpStartPosition(&ctx->ply_state[0]);
  uint64_t all_rights = ctx->current_board.hash_key;
  // The variations use ply 1, so that rebuilding them leaves the repetition list of ply 0 alone.
  PlyState& state = ctx->ply_state[1];
  state = ctx->ply_state[0];

  state.white_castling = 2;  // king side lost
  RebuildBoardState(&state);
  // A castling key is XORed in when its right is lost, so index 0 (king side) now appears in the
  // hash.
  EXPECT_EQ(ctx->current_board.hash_key, all_rights ^ castle_keys_white[0]);

  state.white_castling = state.black_castling = 0;
  RebuildBoardState(&state);
  EXPECT_EQ(ctx->current_board.hash_key, all_rights ^ castle_keys_white[0] ^ castle_keys_white[1] ^
                                             castle_keys_black[0] ^ castle_keys_black[1]);

  state = ctx->ply_state[0];
  // No pawn stands on e4 here; the rebuild hashes the target square as the state gives it.
  state.ep_square = E3;
  RebuildBoardState(&state);
  EXPECT_EQ(ctx->current_board.hash_key, all_rights ^ en_passant_keys[E3]);

  // Only the ply-0 state empties the repetition list.
  EXPECT_EQ(ctx->seen_keys_top, 0);
  RebuildBoardState(&ctx->ply_state[0]);
  EXPECT_EQ(ctx->seen_keys_top, -1);
  // Puts the start position and its one-entry repetition list back after the rebuild emptied the
  // list.
  SetUpStartPosition(&ctx->ply_state[0]);
}
