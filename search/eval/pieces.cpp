#include "search/eval/pieces.h"

#include "core/attacks.h"
#include "core/bits.h"
#include "core/board.h"
#include "core/context.h"
#include "core/masks.h"
#include "core/side.h"
#include "search/eval/king.h"
#include "search/eval/material.h"
#include "search/eval/terms.h"

namespace {

// Every square of the files in a file set (file f is bit 0x80 >> f).
constexpr Bitboard FilesOf(uint8_t files) { return files * 0x0101010101010101ull; }

// Everything one side's pieces score, in its own view, and its tropism sum.
template <int kIsWhite>
int ScoreSidePieces(const SearchContext* ctx, int* tropism) {
  using S = Side<kIsWhite>;
  const BoardState* pos = &ctx->current_board;
  const PawnCacheEntry& entry = ctx->pawn_entry;
  const Bitboard own_men = S::Occupancy(*pos);
  const Bitboard enemy_men = S::Enemy::Occupancy(*pos);
  const Bitboard own_pawns = S::Pawns(*pos);
  const Bitboard enemy_pawns = S::Enemy::Pawns(*pos);
  const int own_king = S::King(*pos);
  const int enemy_king = S::Enemy::King(*pos);
  const int enemy_anchor = kIsWhite ? ctx->black_king_anchor : ctx->white_king_anchor;
  const int own_anchor = kIsWhite ? ctx->white_king_anchor : ctx->black_king_anchor;
  const int own_defects = kIsWhite ? ctx->white_king_defects : ctx->black_king_defects;
  const int enemy_defects = kIsWhite ? ctx->black_king_defects : ctx->white_king_defects;
  const uint8_t own_passers = kIsWhite ? entry.white_passer_files : entry.black_passer_files;
  const uint8_t enemy_passers = kIsWhite ? entry.black_passer_files : entry.white_passer_files;
  const int own_pawn_count = S::PawnCount(*pos);
  const int seventh = kIsWhite ? 6 : 1, enemy_back = kIsWhite ? 7 : 0;
  const bool enemy_king_on_back_rank = RankOf(enemy_king) == enemy_back;
  const bool enemy_pawns_on_seventh = (enemy_pawns & rank_squares[seventh]) != 0;
  // Squares as White sees them, rank-mirrored for Black.
  auto sq = [](int square) { return kIsWhite ? square : square ^ 56; };
  int score = 0;
  int sum = 0;

  // King square tables in the endgame, by the wings that hold pawns.
  if (ctx->endgame_flag) {
    const Bitboard pawns = ctx->pawn_union;
    const bool queenside = (pawns & files_a_to_d) != 0, kingside = (pawns & files_e_to_h) != 0;
    if (queenside && kingside)
      score += kIsWhite ? king_square_table_normal[own_king] : black_king_square_table_normal[own_king];
    else if (kingside)
      score += kIsWhite ? king_square_table_kside[own_king] : black_king_square_table_kside[own_king];
    else if (queenside)
      score += kIsWhite ? king_square_table_qside[own_king] : black_king_square_table_qside[own_king];
  }
  // A rook shut in by its own uncastled king.
  {
    const Bitboard rooks = S::Rooks(*pos);
    const Bitboard* kside = kIsWhite ? white_rook_trap_kside : black_rook_trap_kside;
    const Bitboard* qside = kIsWhite ? white_rook_trap_qside : black_rook_trap_qside;
    const int back = kIsWhite ? 0 : 7;
    if (RankOf(own_king) == back) {
      int file = FileOf(own_king);
      Bitboard trap = file >= 5 ? kside[7 - file] : file <= 2 ? qside[file] : 0;
      if (rooks & trap) score -= rook_trapped;
    }
  }

  for (Bitboard set = S::Knights(*pos); set; set &= square_clear[FindLowestSquare(set)]) {
    int s = FindLowestSquare(set);
    int outpost = kIsWhite ? outpost_table[s] : black_outpost_table[s];
    if (outpost && !(S::AdjacentAhead(s) & enemy_pawns)) score += outpost;
    if ((s == sq(D6) || s == sq(E6)) && (enemy_pawns & square_bit[s + S::kForward]))
      score += development_blocked_center_pawn;
    score += kIsWhite ? knight_square_table[s] : black_knight_square_table[s];
    sum += knight_king_tropism[KingDistance(s, enemy_anchor)];
  }

  const Bitboard bishops = S::Bishops(*pos);
  for (Bitboard set = bishops; set; set &= square_clear[FindLowestSquare(set)]) {
    int s = FindLowestSquare(set);
    // The diagonal mobility tables hold (squares - 3) per diagonal, so this is
    // bishop_mobility x (squares attacked - 6).
    score += (DiagonalMobilityLeft45(pos, s) + DiagonalMobilityRight45(pos, s)) * bishop_mobility;
    score += kIsWhite ? bishop_square_table[s] : black_bishop_square_table[s];
    int outpost = kIsWhite ? outpost_table[s] : black_outpost_table[s];
    if (outpost && !(S::AdjacentAhead(s) & enemy_pawns) && (s == sq(D6) || s == sq(E6)) &&
        (enemy_pawns & square_bit[s + S::kForward]))
      score += development_blocked_center_pawn;
    sum += bishop_king_tropism[KingDistance(s, enemy_anchor)];
  }
  const int bishop_count = CountBits(bishops);
  if (bishop_count >= 2) {
    score += bishop_pair[own_pawn_count < 8 ? own_pawn_count : 8];
  } else if (bishop_count == 1) {
    Bitboard colour = (dark_square_set & bishops) ? dark_square_set : light_square_set;
    score -= bishop_pawns_on_colour * CountBits(own_pawns & colour);
    const int own_pieces = S::PieceUnits(*pos);
    const Bitboard enemy_bishops = S::Enemy::Bishops(*pos);
    if (own_pieces < 7 && !enemy_bishops && (ctx->pawn_union & files_f_to_h) &&
        (ctx->pawn_union & files_a_to_c))
      score += bishop_over_knight_endgame;
  }
  if (!ctx->endgame_flag) {
    if (FileOf(own_anchor) >= 5) {
      if (!(own_pawns & square_bit[sq(G2)]) && (own_pawns & square_bit[sq(G3)]) &&
          KingDistance(own_anchor, sq(G2)) == 1 &&
          (bishops & (kIsWhite ? white_fianchetto_kside : black_fianchetto_kside)))
        score += fianchetto_bishop;
    } else if (FileOf(own_anchor) <= 2) {
      if (!(own_pawns & square_bit[sq(B2)]) && (own_pawns & square_bit[sq(B3)]) &&
          KingDistance(own_anchor, sq(B2)) == 1 &&
          (bishops & (kIsWhite ? white_fianchetto_qside : black_fianchetto_qside)))
        score += fianchetto_bishop;
    }
  }

  const Bitboard rooks_queens = S::Rooks(*pos) | S::Queens(*pos);
  for (Bitboard set = S::Rooks(*pos); set; set &= square_clear[FindLowestSquare(set)]) {
    int s = FindLowestSquare(set);
    int file = FileOf(s);
    score += kIsWhite ? rook_square_table[s] : black_rook_square_table[s];
    int fd = 7;
    if (!(ctx->pawn_union & file_squares[file])) {
      score += FileMobility(pos, s) * rook_open_file[file];
      fd = FileDistance(s, enemy_anchor);
    } else {
      if (entry.pawnless_files && !(RankAttacks(pos, s) & FilesOf(entry.pawnless_files)))
        score -= (rook_open_file[3] >> 1) * FileMobility(pos, SquareAt(RankOf(s), 3));
      if (!(own_pawns & file_squares[file])) {
        score += FileMobility(pos, s) * rook_half_open_file[file];
        fd = FileDistance(s, enemy_anchor);
      } else if (!(own_pawns & S::AheadOnFile(s))) {
        fd = FileDistance(s, enemy_anchor);
      }
    }
    bool left_blocked = file == 0 || (own_men & square_bit[s - 1]);
    bool right_blocked = file == 7 || (own_men & square_bit[s + 1]);
    if (left_blocked && right_blocked) score -= rook_limited_mobility;
    if (own_passers & FileBit(file)) {
      Bitboard on_file = own_pawns & file_squares[file];
      int pawn = kIsWhite ? FindHighestSquare(on_file) : FindLowestSquare(on_file);
      if (S::RelativeRank(s) < S::RelativeRank(pawn))
        score += (enemy_men & square_bit[pawn + S::kForward]) ? rook_behind_passer >> 1 : rook_behind_passer;
    }
    if (enemy_passers & FileBit(file)) {
      Bitboard on_file = enemy_pawns & file_squares[file];
      int pawn = kIsWhite ? FindLowestSquare(on_file) : FindHighestSquare(on_file);
      if (S::RelativeRank(s) > S::RelativeRank(pawn)) score += rook_behind_passer;
    }
    if (RankOf(s) == seventh && (enemy_king_on_back_rank || enemy_pawns_on_seventh)) {
      score += rook_on_7th;
      if (own_passers && enemy_king_on_back_rank && !(enemy_men & (kIsWhite ? inner_rank_7 : inner_rank_2)))
        score += rook_absolute_7th;
      if (RankAttacks(pos, s) & rooks_queens) score += rook_connected_7th;
    }
    int a = rook_file_tropism[fd], b = rook_king_tropism[KingDistance(s, enemy_anchor)];
    sum += a > b ? a : b;
  }

  const Bitboard own_rooks = S::Rooks(*pos);
  for (Bitboard set = S::Queens(*pos); set; set &= square_clear[FindLowestSquare(set)]) {
    int s = FindLowestSquare(set);
    score += kIsWhite ? queen_square_table[s] : black_queen_square_table[s];
    if (RankOf(s) == seventh && (enemy_pawns_on_seventh || enemy_king_on_back_rank) &&
        (RankAttacks(pos, s) & own_rooks))
      score += queen_rook_on_7th;
    int fd = (own_pawns & S::AheadOnFile(s)) ? 7 : FileDistance(s, enemy_anchor);
    int a = queen_distance_tropism[KingDistance(s, enemy_anchor)], b = queen_file_tropism[fd];
    sum += a > b ? a : b;
    if (enemy_defects - own_defects > 4) score += queen_is_strong;
    int anchor_file = FileOf(enemy_anchor);
    if (own_pawn_count > 4 &&
        ((FileOf(s) <= 1 && anchor_file >= 5) || (FileOf(s) >= 6 && anchor_file <= 2))) {
      sum -= queen_offside_tropism;
      if (sum < -8) sum = -8;
    }
  }
  *tropism = sum;
  return score;
}

int TropismIndex(int sum) {
  int i = sum + 8;
  return i < 0 ? 0 : i > 127 ? 127 : i;
}

}  // namespace

int ScorePieceTerms(SearchContext* ctx) {
  int white_sum = 0, black_sum = 0;
  int score = ScoreSidePieces<1>(ctx, &white_sum) - ScoreSidePieces<0>(ctx, &black_sum);
  score +=
      (king_safety_tropism_temper[ctx->black_king_defects] * scaled_king_tropism[TropismIndex(white_sum)]) >>
      4;
  score -=
      (king_safety_tropism_temper[ctx->white_king_defects] * scaled_king_tropism[TropismIndex(black_sum)]) >>
      4;
  return score;
}
