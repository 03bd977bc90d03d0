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

// Squares as White sees them, rank-mirrored for Black.
template <int kIsWhite>
constexpr int OwnView(int square) {
  return kIsWhite ? square : square ^ 56;
}

// What several piece terms of one side read, gathered once.
struct PieceFacts {
  Bitboard own_pawns, enemy_pawns;
  int enemy_anchor;              // the enemy king's anchor square
  int seventh;                   // the board rank of the side's seventh
  bool enemy_king_on_back_rank;  // the enemy king stands on its back rank
  bool enemy_pawns_on_seventh;   // enemy pawns stand on the side's seventh rank
};

// A side's piece score, in its own view, and its tropism sum.
struct PieceTally {
  int score;
  int tropism;
};

template <int kIsWhite>
inline PieceFacts GatherPieceFacts(const SearchContext* ctx) {
  using S = Side<kIsWhite>;
  const BoardState& b = ctx->current_board;
  PieceFacts f;
  f.own_pawns = S::Pawns(b);
  f.enemy_pawns = S::Enemy::Pawns(b);
  f.enemy_anchor = kIsWhite ? ctx->black_king_anchor : ctx->white_king_anchor;
  f.seventh = kIsWhite ? 6 : 1;
  f.enemy_king_on_back_rank = RankOf(S::Enemy::King(b)) == (kIsWhite ? 7 : 0);
  f.enemy_pawns_on_seventh = (f.enemy_pawns & rank_squares[f.seventh]) != 0;
  return f;
}

// The king's square in the endgame, from the table of the wings that hold pawns.
template <int kIsWhite>
inline int ScoreEndgameKing(const SearchContext* ctx) {
  if (!ctx->endgame_flag) return 0;
  const int own_king = Side<kIsWhite>::King(ctx->current_board);
  const Bitboard pawns = ctx->pawn_union;
  const bool queenside = (pawns & files_a_to_d) != 0, kingside = (pawns & files_e_to_h) != 0;
  if (queenside && kingside)
    return kIsWhite ? king_square_table_normal[own_king] : black_king_square_table_normal[own_king];
  if (kingside) return kIsWhite ? king_square_table_kside[own_king] : black_king_square_table_kside[own_king];
  if (queenside)
    return kIsWhite ? king_square_table_qside[own_king] : black_king_square_table_qside[own_king];
  return 0;
}

// A rook shut in by its own uncastled king.
template <int kIsWhite>
inline int ScoreTrappedRook(const SearchContext* ctx) {
  using S = Side<kIsWhite>;
  const BoardState& b = ctx->current_board;
  const int own_king = S::King(b);
  const Bitboard* kside = kIsWhite ? white_rook_trap_kside : black_rook_trap_kside;
  const Bitboard* qside = kIsWhite ? white_rook_trap_qside : black_rook_trap_qside;
  if (RankOf(own_king) != (kIsWhite ? 0 : 7)) return 0;
  const int file = FileOf(own_king);
  const Bitboard trap = file >= 5 ? kside[7 - file] : file <= 2 ? qside[file] : 0;
  return (S::Rooks(b) & trap) ? -rook_trapped : 0;
}

// Knights: outposts out of reach of enemy pawns, a blocked centre pawn, the square table;
// tropism by distance to the enemy king.
template <int kIsWhite>
inline void ScoreKnights(const SearchContext* ctx, const PieceFacts& f, PieceTally* t) {
  using S = Side<kIsWhite>;
  const BoardState& b = ctx->current_board;
  const Bitboard enemy_pawns = f.enemy_pawns;
  const int enemy_anchor = f.enemy_anchor;
  for (Bitboard set = S::Knights(b); set; set &= square_clear[FindLowestSquare(set)]) {
    int s = FindLowestSquare(set);
    int outpost = kIsWhite ? outpost_table[s] : black_outpost_table[s];
    if (outpost && !(S::AdjacentAhead(s) & enemy_pawns)) t->score += outpost;
    if ((s == OwnView<kIsWhite>(D6) || s == OwnView<kIsWhite>(E6)) &&
        (enemy_pawns & square_bit[s + S::kForward]))
      t->score += development_blocked_center_pawn;
    t->score += kIsWhite ? knight_square_table[s] : black_knight_square_table[s];
    t->tropism += knight_king_tropism[KingDistance(s, enemy_anchor)];
  }
}

// Bishops one by one: diagonal mobility, the square table, a centre outpost blocking a
// pawn; tropism by distance to the enemy king.
template <int kIsWhite>
inline void ScoreBishops(const SearchContext* ctx, const PieceFacts& f, PieceTally* t) {
  using S = Side<kIsWhite>;
  const BoardState* pos = &ctx->current_board;
  const Bitboard enemy_pawns = f.enemy_pawns;
  const int enemy_anchor = f.enemy_anchor;
  for (Bitboard set = S::Bishops(*pos); set; set &= square_clear[FindLowestSquare(set)]) {
    int s = FindLowestSquare(set);
    // The diagonal mobility tables hold (squares - 3) per diagonal, so this is
    // bishop_mobility x (squares attacked - 6).
    t->score += (DiagonalMobilityLeft45(pos, s) + DiagonalMobilityRight45(pos, s)) * bishop_mobility;
    t->score += kIsWhite ? bishop_square_table[s] : black_bishop_square_table[s];
    int outpost = kIsWhite ? outpost_table[s] : black_outpost_table[s];
    if (outpost && !(S::AdjacentAhead(s) & enemy_pawns) &&
        (s == OwnView<kIsWhite>(D6) || s == OwnView<kIsWhite>(E6)) &&
        (enemy_pawns & square_bit[s + S::kForward]))
      t->score += development_blocked_center_pawn;
    t->tropism += bishop_king_tropism[KingDistance(s, enemy_anchor)];
  }
}

// The bishop pair (by own pawns), or a single bishop's own pawns on its colour and its
// edge over a knight in an ending with pawns on both wings.
template <int kIsWhite>
inline int ScoreBishopPairOrColour(const SearchContext* ctx) {
  using S = Side<kIsWhite>;
  const BoardState& b = ctx->current_board;
  const Bitboard bishops = S::Bishops(b);
  const int bishop_count = CountBits(bishops);
  if (bishop_count >= 2) {
    const int own_pawn_count = S::PawnCount(b);
    return bishop_pair[own_pawn_count < 8 ? own_pawn_count : 8];
  }
  if (bishop_count != 1) return 0;
  const Bitboard colour = (dark_square_set & bishops) ? dark_square_set : light_square_set;
  int score = -bishop_pawns_on_colour * CountBits(S::Pawns(b) & colour);
  if (S::PieceUnits(b) < 7 && !S::Enemy::Bishops(b) && (ctx->pawn_union & files_f_to_h) &&
      (ctx->pawn_union & files_a_to_c))
    score += bishop_over_knight_endgame;
  return score;
}

// Before the endgame: a bishop in the fianchetto before the king's wing whose knight
// pawn has moved up one square.
template <int kIsWhite>
inline int ScoreFianchetto(const SearchContext* ctx) {
  using S = Side<kIsWhite>;
  if (ctx->endgame_flag) return 0;
  const BoardState& b = ctx->current_board;
  const Bitboard own_pawns = S::Pawns(b), bishops = S::Bishops(b);
  const int own_anchor = kIsWhite ? ctx->white_king_anchor : ctx->black_king_anchor;
  if (FileOf(own_anchor) >= 5) {
    if (!(own_pawns & square_bit[OwnView<kIsWhite>(G2)]) && (own_pawns & square_bit[OwnView<kIsWhite>(G3)]) &&
        KingDistance(own_anchor, OwnView<kIsWhite>(G2)) == 1 &&
        (bishops & (kIsWhite ? white_fianchetto_kside : black_fianchetto_kside)))
      return fianchetto_bishop;
  } else if (FileOf(own_anchor) <= 2) {
    if (!(own_pawns & square_bit[OwnView<kIsWhite>(B2)]) && (own_pawns & square_bit[OwnView<kIsWhite>(B3)]) &&
        KingDistance(own_anchor, OwnView<kIsWhite>(B2)) == 1 &&
        (bishops & (kIsWhite ? white_fianchetto_qside : black_fianchetto_qside)))
      return fianchetto_bishop;
  }
  return 0;
}

// Rooks: open and half-open files, a blocked sideways move, places behind passers, the
// seventh rank; tropism by file distance (on a file open enough) or distance to the
// enemy king, whichever weighs more.
template <int kIsWhite>
inline void ScoreRooks(const SearchContext* ctx, const PieceFacts& f, PieceTally* t) {
  using S = Side<kIsWhite>;
  const BoardState* pos = &ctx->current_board;
  const PawnCacheEntry& entry = ctx->pawn_entry;
  const Bitboard own_men = S::Occupancy(*pos);
  const Bitboard enemy_men = S::Enemy::Occupancy(*pos);
  const Bitboard own_pawns = f.own_pawns;
  const Bitboard enemy_pawns = f.enemy_pawns;
  const int enemy_anchor = f.enemy_anchor;
  const uint8_t own_passers = kIsWhite ? entry.white_passer_files : entry.black_passer_files;
  const uint8_t enemy_passers = kIsWhite ? entry.black_passer_files : entry.white_passer_files;
  const int seventh = f.seventh;
  const bool enemy_king_on_back_rank = f.enemy_king_on_back_rank;
  const bool enemy_pawns_on_seventh = f.enemy_pawns_on_seventh;
  const Bitboard rooks_queens = S::Rooks(*pos) | S::Queens(*pos);
  for (Bitboard set = S::Rooks(*pos); set; set &= square_clear[FindLowestSquare(set)]) {
    int s = FindLowestSquare(set);
    int file = FileOf(s);
    t->score += kIsWhite ? rook_square_table[s] : black_rook_square_table[s];
    int fd = 7;
    if (!(ctx->pawn_union & file_squares[file])) {
      t->score += FileMobility(pos, s) * rook_open_file[file];
      fd = FileDistance(s, enemy_anchor);
    } else {
      if (entry.pawnless_files && !(RankAttacks(pos, s) & FilesOf(entry.pawnless_files)))
        t->score -= (rook_open_file[3] >> 1) * FileMobility(pos, SquareAt(RankOf(s), 3));
      if (!(own_pawns & file_squares[file])) {
        t->score += FileMobility(pos, s) * rook_half_open_file[file];
        fd = FileDistance(s, enemy_anchor);
      } else if (!(own_pawns & S::AheadOnFile(s))) {
        fd = FileDistance(s, enemy_anchor);
      }
    }
    bool left_blocked = file == 0 || (own_men & square_bit[s - 1]);
    bool right_blocked = file == 7 || (own_men & square_bit[s + 1]);
    if (left_blocked && right_blocked) t->score -= rook_limited_mobility;
    if (own_passers & FileBit(file)) {
      Bitboard on_file = own_pawns & file_squares[file];
      int pawn = kIsWhite ? FindHighestSquare(on_file) : FindLowestSquare(on_file);
      if (S::RelativeRank(s) < S::RelativeRank(pawn))
        t->score +=
            (enemy_men & square_bit[pawn + S::kForward]) ? rook_behind_passer >> 1 : rook_behind_passer;
    }
    if (enemy_passers & FileBit(file)) {
      Bitboard on_file = enemy_pawns & file_squares[file];
      int pawn = kIsWhite ? FindLowestSquare(on_file) : FindHighestSquare(on_file);
      if (S::RelativeRank(s) > S::RelativeRank(pawn)) t->score += rook_behind_passer;
    }
    if (RankOf(s) == seventh && (enemy_king_on_back_rank || enemy_pawns_on_seventh)) {
      t->score += rook_on_7th;
      if (own_passers && enemy_king_on_back_rank && !(enemy_men & (kIsWhite ? inner_rank_7 : inner_rank_2)))
        t->score += rook_absolute_7th;
      if (RankAttacks(pos, s) & rooks_queens) t->score += rook_connected_7th;
    }
    int a = rook_file_tropism[fd], b = rook_king_tropism[KingDistance(s, enemy_anchor)];
    t->tropism += a > b ? a : b;
  }
}

// Queens: the square table, beside a rook on the seventh, strength against a weaker king
// shelter; tropism, less for a queen on the far wing from the enemy king (the tropism
// sum kept at -8 or above).
template <int kIsWhite>
inline void ScoreQueens(const SearchContext* ctx, const PieceFacts& f, PieceTally* t) {
  using S = Side<kIsWhite>;
  const BoardState* pos = &ctx->current_board;
  const Bitboard own_pawns = f.own_pawns;
  const Bitboard own_rooks = S::Rooks(*pos);
  const int enemy_anchor = f.enemy_anchor;
  const int own_defects = kIsWhite ? ctx->white_king_defects : ctx->black_king_defects;
  const int enemy_defects = kIsWhite ? ctx->black_king_defects : ctx->white_king_defects;
  const int own_pawn_count = S::PawnCount(*pos);
  const int seventh = f.seventh;
  const bool enemy_king_on_back_rank = f.enemy_king_on_back_rank;
  const bool enemy_pawns_on_seventh = f.enemy_pawns_on_seventh;
  for (Bitboard set = S::Queens(*pos); set; set &= square_clear[FindLowestSquare(set)]) {
    int s = FindLowestSquare(set);
    t->score += kIsWhite ? queen_square_table[s] : black_queen_square_table[s];
    if (RankOf(s) == seventh && (enemy_pawns_on_seventh || enemy_king_on_back_rank) &&
        (RankAttacks(pos, s) & own_rooks))
      t->score += queen_rook_on_7th;
    int fd = (own_pawns & S::AheadOnFile(s)) ? 7 : FileDistance(s, enemy_anchor);
    int a = queen_distance_tropism[KingDistance(s, enemy_anchor)], b = queen_file_tropism[fd];
    t->tropism += a > b ? a : b;
    if (enemy_defects - own_defects > 4) t->score += queen_is_strong;
    int anchor_file = FileOf(enemy_anchor);
    if (own_pawn_count > 4 &&
        ((FileOf(s) <= 1 && anchor_file >= 5) || (FileOf(s) >= 6 && anchor_file <= 2))) {
      t->tropism -= queen_offside_tropism;
      if (t->tropism < -8) t->tropism = -8;
    }
  }
}

// Everything one side's pieces score, in its own view, and its tropism sum (the queens'
// terms read the sum of the others).
template <int kIsWhite>
int ScoreSidePieces(const SearchContext* ctx, int* tropism) {
  const PieceFacts facts = GatherPieceFacts<kIsWhite>(ctx);
  PieceTally tally = {ScoreEndgameKing<kIsWhite>(ctx) + ScoreTrappedRook<kIsWhite>(ctx), 0};
  ScoreKnights<kIsWhite>(ctx, facts, &tally);
  ScoreBishops<kIsWhite>(ctx, facts, &tally);
  tally.score += ScoreBishopPairOrColour<kIsWhite>(ctx) + ScoreFianchetto<kIsWhite>(ctx);
  ScoreRooks<kIsWhite>(ctx, facts, &tally);
  ScoreQueens<kIsWhite>(ctx, facts, &tally);
  *tropism = tally.tropism;
  return tally.score;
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
