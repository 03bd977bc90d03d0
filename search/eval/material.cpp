#include "search/eval/material.h"

#include <array>

#include "core/attacks.h"
#include "core/bits.h"
#include "core/context.h"
#include "core/masks.h"
#include "search/eval/terms.h"

namespace {

// Bare king against king, bishop and knight: 100 in the two corners of the bishop's
// colour, 30 on the long diagonal of the other colour.
constexpr std::array<int8_t, 64> MakeCornerTable(bool dark) {
  std::array<int8_t, 64> t{};
  for (int s = 0; s < 64; s++) {
    int d = dark ? FileOf(s) + RankOf(s) - 7 : FileOf(s) - RankOf(s);
    t[s] = static_cast<int8_t>(30 + 10 * (d < 0 ? -d : d));
  }
  return t;
}
constexpr std::array<int8_t, 64> kbn_dark_corner_table = MakeCornerTable(true);
constexpr std::array<int8_t, 64> kbn_light_corner_table = MakeCornerTable(false);

// A bare king near the edge scores high for the stronger side; rank 1 first.
// clang-format off
constexpr std::array<int8_t, 64> king_edge_table = {
    100, 96, 93, 90, 90, 93, 96, 100,
     96, 80, 70, 60, 60, 70, 80,  96,
     93, 70, 60, 50, 50, 60, 70,  93,
     90, 60, 50, 40, 40, 50, 60,  90,
     90, 60, 50, 40, 40, 50, 60,  90,
     93, 70, 60, 50, 50, 60, 70,  93,
     96, 80, 70, 60, 60, 70, 80,  96,
    100, 96, 93, 90, 90, 93, 96, 100,
};
// clang-format on

bool IsDark(int square) { return (dark_square_set & square_bit[square]) != 0; }

// Highest and lowest rank of the pawns of a set on one file; -1 when none.
int HighestSquareOnFile(Bitboard pawns, int file) {
  Bitboard on_file = pawns & file_squares[file];
  return on_file ? FindHighestSquare(on_file) : -1;
}
int LowestSquareOnFile(Bitboard pawns, int file) {
  Bitboard on_file = pawns & file_squares[file];
  return on_file ? FindLowestSquare(on_file) : -1;
}

}  // namespace

int ScoreMaterialAndTrades(const BoardState* pos) {
  int score = pos->material_evaluation;
  if (pos->white_pieces <= 3 && pos->black_pieces <= 3) return score;
  int wm = pos->white_minors, bm = pos->black_minors;
  int wM = pos->white_majors, bM = pos->black_majors;
  int bonus = bad_trade_bonus;
  if (wm == bm) {
    if (wM == bM) {
      if (pos->w_queen && !pos->b_queen) return score + (bonus >> 1);
      if (pos->b_queen && !pos->w_queen) return score - (bonus >> 1);
      return score;
    }
    return wM > bM ? score + bonus : score - bonus;
  }
  if (wM == bM) return wm > bm ? score + bonus : score - bonus;
  if (bM == wM + 1) {
    if (wm > bm + 1) return score + bonus;
    if (wm > bm) return score - (bonus >> 2);
    return score;
  }
  if (wM == bM + 1) {
    if (bm > wm + 1) return score - bonus;
    if (bm > wm) return score + (bonus >> 2);
    return score;
  }
  if (wM - bM == 2 || bM - wM == 2) {
    if (wm > bm + 2) return score + bonus;
    if (bm > wm + 2) return score - bonus;
  }
  return score;
}

int ScorePawnlessEnding(const BoardState* pos) {
  bool no_pawns = pos->white_pawns == 0 && pos->black_pawns == 0;
  if (no_pawns && pos->black_pieces == 0 && pos->white_pieces == 6 && pos->w_bishop && pos->w_knight) {
    int bishop = FindLowestSquare(pos->w_bishop);
    return IsDark(bishop) ? kbn_dark_corner_table[pos->black_king] : kbn_light_corner_table[pos->black_king];
  }
  if (no_pawns && pos->white_pieces == 0 && pos->black_pieces == 6 && pos->b_bishop && pos->b_knight) {
    int bishop = FindLowestSquare(pos->b_bishop);
    return -(IsDark(bishop) ? kbn_dark_corner_table[pos->white_king]
                            : kbn_light_corner_table[pos->white_king]);
  }
  int k = KingDistance(pos->white_king, pos->black_king);
  if (pos->material_evaluation > 0) return king_edge_table[pos->black_king] - (k - 3) * king_king_tropism;
  if (pos->material_evaluation < 0) return (k - 3) * king_king_tropism - king_edge_table[pos->white_king];
  return 0;
}

int IsBareKingBoxedIn(const SearchContext* ctx, int wtm) {
  const BoardState* pos = &ctx->current_board;
  int king = wtm ? pos->white_king : pos->black_king;
  int enemy_king = wtm ? pos->black_king : pos->white_king;
  if (wtm ? (pos->white_pieces || pos->white_pawns) : (pos->black_pieces || pos->black_pawns)) return 0;
  if (!(bare_king_trap_squares[king] & square_bit[enemy_king])) return 0;
  Bitboard flights = bare_king_flight_squares[king];
  if (!flights) return 0;
  for (; flights; flights &= flights - 1)
    if (!IsSquareUnderAttack(pos, FindHighestSquare(flights & -flights), !wtm)) return 0;
  return 1;
}

int ComputeWinnability(const BoardState* pos) {
  int f = kWhiteCanWin | kBlackCanWin;
  int wm = pos->white_minors, bm = pos->black_minors;
  int wM = pos->white_majors, bM = pos->black_majors;
  int wp = pos->white_pawns, bp = pos->black_pawns;
  int wpc = pos->white_pieces, bpc = pos->black_pieces;

  // 1, 2: a minor piece up, or majors paid for with minors, without pawns to win with.
  if (wM == bM) {
    if (wp == 0 && wm == bm + 1 && ((centre_6x6 & square_bit[pos->black_king]) || wM == 0)) f &= kBlackCanWin;
    if (bp == 0 && bm == wm + 1 && ((centre_6x6 & square_bit[pos->white_king]) || wM == 0)) f &= kWhiteCanWin;
    if (f == 0) return 0;
  } else if (wM - bM == bm - wm) {
    if (bp == 0) f &= kWhiteCanWin;
    if (wp == 0) f &= kBlackCanWin;
    if (f == 0) return 0;
  }
  // 3: pawn endings with pawns off the rook files on both sides.
  if (wpc == 0 && bpc == 0 && (pos->w_pawn & files_b_to_g) && (pos->b_pawn & files_b_to_g)) return f;
  // 4: nothing, or a single pawn against pieces.
  if (bpc == 0 && (bp == 0 || (bp == 1 && wpc > 0))) f &= kWhiteCanWin;
  if (wpc == 0 && (wp == 0 || (wp == 1 && bpc > 0))) f &= kBlackCanWin;

  // 5: White's rook pawns against a king in the queening corner.
  if (wp && !(pos->w_pawn & files_b_to_g) && wpc <= 3 && !pos->w_knight) {
    bool a_pawns = (pos->w_pawn & file_squares[0]) != 0, h_pawns = (pos->w_pawn & file_squares[7]) != 0;
    // The bishop reaches the queening corner when it stands on the corner's colour
    // (h8 dark, a8 light), whatever the colour of an enemy bishop.
    bool bishop_reaches = false;
    if (pos->w_bishop) bishop_reaches = IsDark(FindLowestSquare(pos->w_bishop)) ? h_pawns : a_pawns;
    if (!(a_pawns && h_pawns) && !bishop_reaches) {
      int file = a_pawns ? 0 : 7;
      int corner = SquareAt(7, file);
      int dk = KingDistance(pos->black_king, corner), dw = KingDistance(pos->white_king, corner);
      int dp = 7 - RankOf(HighestSquareOnFile(pos->w_pawn, file));
      if (dk <= 1 || (dk < dw - wtm && dk <= dp - wtm)) f &= kBlackCanWin;
    }
  }
  // 6: the exact mirror for Black (Black to move is 1 - wtm: dk < dw - btm becomes
  // dw < db + wtm - 1).
  if (bp && !(pos->b_pawn & files_b_to_g) && bpc <= 3 && !pos->b_knight) {
    bool a_pawns = (pos->b_pawn & file_squares[0]) != 0, h_pawns = (pos->b_pawn & file_squares[7]) != 0;
    bool bishop_reaches = false;  // a1 dark, h1 light
    if (pos->b_bishop) bishop_reaches = IsDark(FindLowestSquare(pos->b_bishop)) ? a_pawns : h_pawns;
    if (!(a_pawns && h_pawns) && !bishop_reaches) {
      int file = a_pawns ? 0 : 7;
      int corner = SquareAt(0, file);
      int dw = KingDistance(pos->white_king, corner), db = KingDistance(pos->black_king, corner);
      int dp = RankOf(LowestSquareOnFile(pos->b_pawn, file));
      if (dw <= 1 || (dw < db + wtm - 1 && dw <= dp + wtm - 1)) f &= kWhiteCanWin;
    }
  }
  // 7-9: endings without pawns for the stronger side.
  if (wp && bp) return f;
  if (wp == 0 && wpc == 6 && bpc == 3) {
    if (!(CountBits(pos->w_bishop) == 2 && pos->b_knight)) f &= kBlackCanWin;
  } else if (bp == 0 && bpc == 6 && wpc == 3) {
    if (!(CountBits(pos->b_bishop) == 2 && pos->w_knight)) f &= kWhiteCanWin;
  }
  if (wp == 0 && wpc == 6 && !pos->w_bishop && bp == 0 && bpc == 0) f &= kBlackCanWin;
  if (bp == 0 && bpc == 6 && !pos->b_bishop && wp == 0 && wpc == 0) f &= kWhiteCanWin;
  return f;
}
