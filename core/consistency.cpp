/*
 * Checks the redundant fields of a position against values worked out again, and ends the process
 * when they disagree. CheckPositionConsistency gathers the twelve piece sets once, hands them to
 * the checks and adds up their fault counts. Piece sets are the reference for occupancy, slider
 * unions and counts; the rotated sets and the keys are derived from the board array, and
 * ReportBoardFaults ties the two sources together. The position is only read, and the square masks
 * and hash keys must be built beforehand.
 */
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

namespace {

// The twelve piece sets, White's pawn to king then Black's; a king square out of range
// names no square.
struct PieceSets {
  // Indices 0-5 are White and 6-11 Black, so i and i + 6 are the same kind of man; kSetCodes,
  // kSetNames and the UnionOf calls depend on this order.
  Bitboard set[12];
};

constexpr int kSetCodes[12] = {kPawn,  kKnight,  kBishop,  kRook,  kQueen,  kKing,
                               -kPawn, -kKnight, -kBishop, -kRook, -kQueen, -kKing};

PieceSets CollectPieceSets(const BoardState& b) {
  // The range test keeps a damaged king square such as -1 from indexing outside the mask table.
  // The king's set is then empty, and a king still on the board is reported by ReportBoardFaults.
  auto king_bit = [](int square) { return square >= 0 && square < 64 ? square_bit[square] : Bitboard{0}; };
  return {{b.w_pawn, b.w_knight, b.w_bishop, b.w_rook, b.w_queen, king_bit(b.white_king), b.b_pawn,
           b.b_knight, b.b_bishop, b.b_rook, b.b_queen, king_bit(b.black_king)}};
}

Bitboard UnionOf(const PieceSets& sets, int first, int count) {
  Bitboard all = 0;
  for (int i = first; i < first + count; i++) all |= sets.set[i];
  return all;
}

// Each check below prints what it finds wrong and answers the number of faults.
int ReportSetFault(const char* message, Bitboard good, Bitboard found) {
  if (good == found) return 0;
  PrintForClass(kShowGeneral, "%s", message);
  PrintBitboardPair(good, found);
  return 1;
}

// The colour sets, the rotated sets and the slider unions against the piece sets.
int ReportOccupancyFaults(const BoardState& b, const PieceSets& sets) {
  int faults =
      ReportSetFault("ERROR white occupied squares is bad!\n", UnionOf(sets, 0, 6), b.white_occupancy);
  faults += ReportSetFault("ERROR black occupied squares is bad!\n", UnionOf(sets, 6, 6), b.black_occupancy);
  // The piece sets use the plain numbering, so the rotated sets are rebuilt square by square from
  // the board array.
  Bitboard left90 = 0, left45 = 0, right45 = 0;
  for (int s = 0; s < 64; s++)
    if (b.board[s]) {
      left90 |= square_bit_rl90[s];
      left45 |= square_bit_rl45[s];
      right45 |= square_bit_rr45[s];
    }
  faults += ReportSetFault("ERROR occupied squares (rotated left 90) is bad!\n", left90, b.occupancy_left90);
  faults += ReportSetFault("ERROR occupied squares (rotated left 45) is bad!\n", left45, b.occupancy_left45);
  faults +=
      ReportSetFault("ERROR occupied squares (rotated right 45) is bad!\n", right45, b.occupancy_right45);
  faults += ReportSetFault("ERROR bishops_queens is bad!\n", b.w_bishop | b.w_queen | b.b_bishop | b.b_queen,
                           b.bishops_queens);
  faults += ReportSetFault("ERROR rooks_queens is bad!\n", b.w_rook | b.w_queen | b.b_rook | b.b_queen,
                           b.rooks_queens);
  return faults;
}

int ReportSharedSquares(const PieceSets& sets) {
  // A square held by two sets stays in the OR but cancels in the XOR: 0110 and 0011 give 0111 and
  // 0101. Disjoint sets give equal results.
  Bitboard union_all = 0, xor_all = 0;
  for (Bitboard set : sets.set) {
    union_all |= set;
    xor_all ^= set;
  }
  if (union_all == xor_all) return 0;
  PrintForClass(kShowGeneral, "ERROR two pieces on same square\n");
  return 1;
}

// The material balance and each colour's piece units, minors, majors and pawns.
int ReportCountFaults(const BoardState& b, const PieceSets& sets) {
  int faults = 0;
  int material = 0;
  // Stops before the kings, which count 0. Three white knights against two black ones add one
  // knight value. The values are read as they stand now, so changing them without recomputing the
  // stored balance shows up here as a fault.
  for (int i = 0; i < 5; i++)
    material += (CountBits(sets.set[i]) - CountBits(sets.set[6 + i])) * PieceValue(kSetCodes[i]);
  if (material != b.material_evaluation) {
    PrintForClass(kShowGeneral, "ERROR  material_evaluation is wrong, good=%d, bad=%d\n", material,
                  b.material_evaluation);
    faults++;
  }
  for (int side = 1; side >= 0; side--) {
    // Makes s[0] to s[4] pawn to queen for either colour. A full starting army gives 3 * 4 + 5 * 2
    // + 9 = 31 pieces, 4 minors, 2 + 2 = 4 majors and 8 pawns.
    const Bitboard* s = side ? sets.set : sets.set + 6;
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
        faults++;
      }
  }
  return faults;
}

// The board array against the piece sets, both ways, and the count of men on it.
int ReportBoardFaults(const BoardState& b, const PieceSets& sets) {
  int faults = 0;
  for (int i = 0; i < 12; i++)
    for (Bitboard set = sets.set[i]; set; set &= set - 1) {
      // Square 0 is the most significant bit, so the bit index is turned round: bit 63 is square 0
      // and bit 0 is square 63.
      int s = 63 - std::countr_zero(set);
      if (b.board[s] != kSetCodes[i]) {
        PrintForClass(kShowGeneral, "ERROR!  board[%d]=%d, should be %d\n", s, b.board[s], kSetCodes[i]);
        faults++;
      }
    }
  static const char* const kSetNames[12] = {"w_pawn", "w_knight", "w_bishop", "w_rook", "w_queen", "w_king",
                                            "b_pawn", "b_knight", "b_bishop", "b_rook", "b_queen", "b_king"};
  // The other direction: a man on the board whose own set lacks the square, which the pass above
  // misses when no set holds it.
  for (int s = 0; s < 64; s++) {
    const int code = b.board[s];
    if (!code) continue;
    for (int i = 0; i < 12; i++)
      if (kSetCodes[i] == code && !(sets.set[i] & square_bit[s])) {
        PrintForClass(kShowGeneral, "ERROR!  %s/board[%d] don't agree!\n", kSetNames[i], s);
        faults++;
      }
  }
  // Also catches a code that matches none of the twelve kinds, which the pass above skips. A known
  // man in no set is counted by both passes, which does no harm because the caller only tests for
  // zero.
  const Bitboard union_all = UnionOf(sets, 0, 12);
  for (int s = 0; s < 64; s++)
    if (!(union_all & square_bit[s]) && b.board[s]) {
      PrintForClass(kShowGeneral, "ERROR!  board[%d]=%d, should be 0\n", s, b.board[s]);
      faults++;
    }
  int men = 0;
  for (int s = 0; s < 64; s++) men += b.board[s] != 0;
  if (men != b.TotalPieces) {
    PrintForClass(kShowGeneral, "ERROR!  TotalPieces is wrong, correct=%d  bad=%d\n", men, b.TotalPieces);
    faults++;
  }
  return faults;
}

// Both keys derived afresh from the board, with the en-passant target and castling
// rights of `state`.
int ReportKeyFaults(const BoardState& b, const PlyState& state) {
  uint64_t key = 0, pawn_key = 0;
  for (int s = 0; s < 64; s++) {
    key ^= PieceSquareKey(b.board[s], s);
    if (b.board[s] == kPawn || b.board[s] == -kPawn) pawn_key ^= PieceSquareKey(b.board[s], s);
  }
  // 0 can mean no target because a double step never passes over a1.
  if (state.ep_square) key ^= en_passant_keys[state.ep_square];
  // A negative byte records castling and must not be read as bits: -1 would show both rights as
  // held. Clamped to 0, it counts as both rights gone.
  const int white_rights = state.white_castling > 0 ? state.white_castling : 0;
  const int black_rights = state.black_castling > 0 ? state.black_castling : 0;
  // The keys stand for missing rights, so full rights add nothing and a byte of 1 adds only the
  // queen-side key.
  if (!(white_rights & 1)) key ^= castle_keys_white[0];
  if (!(white_rights & 2)) key ^= castle_keys_white[1];
  if (!(black_rights & 1)) key ^= castle_keys_black[0];
  if (!(black_rights & 2)) key ^= castle_keys_black[1];
  int faults = 0;
  if (key != b.hash_key) {
    PrintForClass(kShowGeneral, "ERROR!  hash_key is bad.\n");
    faults++;
  }
  if (pawn_key != b.pawn_hash_key) {
    PrintForClass(kShowGeneral, "ERROR!  pawn_hash_key is bad.\n");
    faults++;
  }
  return faults;
}

[[noreturn]] void ReportInconsistencyAndExit(SearchContext* ctx, int ply, PackedMove move,
                                             const char* caller_label) {
  PrintForClass(kShowAlways, "processor id: cpu-%d\n", 0);
  PrintForClass(kShowAlways, "current move:\n");
  PrintMoveFields("move=", move);
  PrintBoardDiagram(stdout, ctx->current_board);
  PrintForClass(kShowAlways, "called from %s, ply=%d\n", caller_label, ply);
  PrintForClass(kShowAlways, "node=%" PRIu64 "\n", ctx->nodes);
  PrintForClass(kShowAlways, "active path:\n");
  std::fflush(stdout);
  std::exit(1);
}

}  // namespace

void CheckPositionConsistency(SearchContext* ctx, int ply, PackedMove move, const char* caller_label) {
  const BoardState& b = ctx->current_board;
  const PieceSets sets = CollectPieceSets(b);
  int faults = ReportOccupancyFaults(b, sets);
  faults += ReportSharedSquares(sets);
  faults += ReportCountFaults(b, sets);
  faults += ReportBoardFaults(b, sets);
  faults += ReportKeyFaults(b, ctx->ply_state[ply]);
  // Tested only after all the checks have run, so that one report lists every disagreement found.
  if (faults) ReportInconsistencyAndExit(ctx, ply, move, caller_label);
}
