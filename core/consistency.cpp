#include "core/consistency.h"

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "core/bits.h"
#include "core/board.h"
#include "core/context.h"
#include "core/diagram.h"
#include "core/keys.h"
#include "core/printer.h"

void CheckPositionConsistency(SearchContext* ctx, int ply, PackedMove move, const char* caller_label) {
  const BoardState& b = ctx->current_board;
  bool bad = false;
  // A king square out of range names no square.
  auto king_bit = [](int square) { return square >= 0 && square < 64 ? square_bit[square] : Bitboard{0}; };
  auto report_pair = [&](const char* message, Bitboard good, Bitboard found) {
    if (good == found) return;
    PrintForClass(kShowGeneral, "%s", message);
    PrintBitboardPair(good, found);
    bad = true;
  };

  const Bitboard white = b.w_pawn | b.w_knight | b.w_bishop | b.w_rook | b.w_queen | king_bit(b.white_king);
  const Bitboard black = b.b_pawn | b.b_knight | b.b_bishop | b.b_rook | b.b_queen | king_bit(b.black_king);
  report_pair("ERROR white occupied squares is bad!\n", white, b.white_occupancy);
  report_pair("ERROR black occupied squares is bad!\n", black, b.black_occupancy);

  Bitboard left90 = 0, left45 = 0, right45 = 0;
  for (int s = 0; s < 64; s++)
    if (b.board[s]) {
      left90 |= square_bit_rl90[s];
      left45 |= square_bit_rl45[s];
      right45 |= square_bit_rr45[s];
    }
  report_pair("ERROR occupied squares (rotated left 90) is bad!\n", left90, b.occupancy_left90);
  report_pair("ERROR occupied squares (rotated left 45) is bad!\n", left45, b.occupancy_left45);
  report_pair("ERROR occupied squares (rotated right 45) is bad!\n", right45, b.occupancy_right45);
  report_pair("ERROR bishops_queens is bad!\n", b.w_bishop | b.w_queen | b.b_bishop | b.b_queen, b.bishops_queens);
  report_pair("ERROR rooks_queens is bad!\n", b.w_rook | b.w_queen | b.b_rook | b.b_queen, b.rooks_queens);

  const Bitboard sets[12] = {b.w_pawn, b.w_knight, b.w_bishop, b.w_rook, b.w_queen, king_bit(b.white_king),
                             b.b_pawn, b.b_knight, b.b_bishop, b.b_rook, b.b_queen, king_bit(b.black_king)};
  Bitboard union_all = 0, xor_all = 0;
  for (Bitboard set : sets) {
    union_all |= set;
    xor_all ^= set;
  }
  if (union_all != xor_all) {
    PrintForClass(kShowGeneral, "ERROR two pieces on same square\n");
    bad = true;
  }

  const int codes[5] = {kPawn, kKnight, kBishop, kRook, kQueen};
  int material = 0;
  for (int i = 0; i < 5; i++)
    material += (CountBits(sets[i]) - CountBits(sets[6 + i])) * PieceValue(codes[i]);
  if (material != b.material_evaluation) {
    PrintForClass(kShowGeneral, "ERROR  material_evaluation is wrong, good=%d, bad=%d\n", material,
                  b.material_evaluation);
    bad = true;
  }

  for (int side = 1; side >= 0; side--) {
    const Bitboard* s = side ? sets : sets + 6;
    const char* colour = side ? "white" : "black";
    const int pieces = 3 * CountBits(s[1] | s[2]) + 5 * CountBits(s[3]) + 9 * CountBits(s[4]);
    const int minors = CountBits(s[1] | s[2]);
    const int majors = CountBits(s[3]) + 2 * CountBits(s[4]);
    const int pawns = CountBits(s[0]);
    const int found[4] = {side ? b.white_pieces : b.black_pieces, side ? b.white_minors : b.black_minors,
                          side ? b.white_majors : b.black_majors, side ? b.white_pawns : b.black_pawns};
    const int good[4] = {pieces, minors, majors, pawns};
    const char* names[4] = {"pieces", "minors", "majors", "pawns"};
    for (int i = 0; i < 4; i++)
      if (good[i] != found[i]) {
        PrintForClass(kShowGeneral, "ERROR  %s_%s is wrong, good=%d, bad=%d\n", colour, names[i], good[i], found[i]);
        bad = true;
      }
  }

  const int set_codes[12] = {kPawn, kKnight, kBishop, kRook, kQueen, kKing,
                             -kPawn, -kKnight, -kBishop, -kRook, -kQueen, -kKing};
  for (int i = 0; i < 12; i++)
    for (Bitboard set = sets[i]; set; set &= set - 1) {
      int s = 63 - std::countr_zero(set);
      if (b.board[s] != set_codes[i]) {
        PrintForClass(kShowGeneral, "ERROR!  board[%d]=%d, should be %d\n", s, b.board[s], set_codes[i]);
        bad = true;
      }
    }
  static const char* const kSetNames[12] = {"w_pawn", "w_knight", "w_bishop", "w_rook", "w_queen", "w_king",
                                            "b_pawn", "b_knight", "b_bishop", "b_rook", "b_queen", "b_king"};
  for (int s = 0; s < 64; s++) {
    const int code = b.board[s];
    if (!code) continue;
    for (int i = 0; i < 12; i++)
      if (set_codes[i] == code && !(sets[i] & square_bit[s])) {
        PrintForClass(kShowGeneral, "ERROR!  %s/board[%d] don't agree!\n", kSetNames[i], s);
        bad = true;
      }
  }
  for (int s = 0; s < 64; s++)
    if (!(union_all & square_bit[s]) && b.board[s]) {
      PrintForClass(kShowGeneral, "ERROR!  board[%d]=%d, should be 0\n", s, b.board[s]);
      bad = true;
    }

  int men = 0;
  for (int s = 0; s < 64; s++) men += b.board[s] != 0;
  if (men != b.TotalPieces) {
    PrintForClass(kShowGeneral, "ERROR!  TotalPieces is wrong, correct=%d  bad=%d\n", men, b.TotalPieces);
    bad = true;
  }

  const PlyState& state = ctx->ply_state[ply];
  uint64_t key = 0, pawn_key = 0;
  for (int s = 0; s < 64; s++) {
    key ^= PieceSquareKey(b.board[s], s);
    if (b.board[s] == kPawn || b.board[s] == -kPawn) pawn_key ^= PieceSquareKey(b.board[s], s);
  }
  if (state.ep_square) key ^= en_passant_keys[state.ep_square];
  const int white_rights = state.white_castling > 0 ? state.white_castling : 0;
  const int black_rights = state.black_castling > 0 ? state.black_castling : 0;
  if (!(white_rights & 1)) key ^= castle_keys_white[0];
  if (!(white_rights & 2)) key ^= castle_keys_white[1];
  if (!(black_rights & 1)) key ^= castle_keys_black[0];
  if (!(black_rights & 2)) key ^= castle_keys_black[1];
  if (key != b.hash_key) {
    PrintForClass(kShowGeneral, "ERROR!  hash_key is bad.\n");
    bad = true;
  }
  if (pawn_key != b.pawn_hash_key) {
    PrintForClass(kShowGeneral, "ERROR!  pawn_hash_key is bad.\n");
    bad = true;
  }

  if (!bad) return;
  PrintForClass(kShowAlways, "processor id: cpu-%d\n", 0);
  PrintForClass(kShowAlways, "current move:\n");
  PrintMoveFields("move=", move);
  PrintBoardDiagram(stdout, b);
  PrintForClass(kShowAlways, "called from %s, ply=%d\n", caller_label, ply);
  PrintForClass(kShowAlways, "node=%" PRIu64 "\n", ctx->nodes);
  PrintForClass(kShowAlways, "active path:\n");
  std::fflush(stdout);
  std::exit(1);
}
