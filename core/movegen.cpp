/*
 * Writes the moves of one side into the caller's array and returns the slot after the last one, so
 * calls can be chained. The public functions turn wtm into a template argument, and the generators
 * work on whole sets before unpacking them square by square. Captures and QuietMoves divide the
 * moves between them, while Evasions alone serves a side in check. Castling aside, the first two
 * do not test whether the own king is left attacked; Evasions does. Castling rights and the
 * en-passant square come from ply_state[ply], which must belong to the position in current_board.
 */
#include "core/movegen.h"

#include <bit>

#include "core/attacks.h"
#include "core/bits.h"
#include "core/board.h"
#include "core/context.h"
#include "core/masks.h"
#include "core/side.h"

namespace {

// Next square of a set in the side's scanning order, removed from the set.
template <bool W>
inline int PopNext(Bitboard& set) {
  // The set must not be empty, or the square and the shift below fall out of range; callers loop
  // while it is nonzero.
  int s;
  if constexpr (W) {
    // Square s is bit 63 - s, so the lowest bit is the highest square. From a set of a1 and h8,
    // White gets h8 first and Black a1 first.
    s = 63 - std::countr_zero(set);
    set &= set - 1;
  } else {
    s = std::countl_zero(set);
    set ^= Bitboard{1} << (63 - s);
  }
  return s;
}

// Board codes are signed by colour and 0 on an empty square. Dropping the sign gives the capture
// field, and 0 there marks a move that takes nothing.
inline int CapturedCode(const BoardState& b, int to) {
  int code = b.board[to];
  return code < 0 ? -code : code;
}

// Moves of the man on `from` to each square of `targets`, capture field from the board.
template <bool W>
inline PackedMove* EmitCaptures(PackedMove* list, const BoardState& b, int from, int piece, Bitboard targets) {
  // A move packs from in bits 0 to 5, to from bit 6, the piece from bit 12, the captured man from
  // bit 15 and the promotion from bit 18. Origin and piece are fixed for the loop, so they are
  // packed once.
  PackedMove base = static_cast<PackedMove>(from | piece << 12);
  while (targets) {
    int to = PopNext<W>(targets);
    *list++ = base | to << 6 | CapturedCode(b, to) << 15;
  }
  return list;
}

template <bool W>
inline PackedMove* EmitQuiet(PackedMove* list, int from, int piece, Bitboard targets) {
  PackedMove base = static_cast<PackedMove>(from | piece << 12);
  while (targets) *list++ = base | PopNext<W>(targets) << 6;
  return list;
}

// Knights, bishops, rooks, queens and king to the squares of `mask` (captures when
// `capture`, empty squares otherwise).
template <bool W, bool capture>
inline PackedMove* EmitPieceMoves(PackedMove* list, const BoardState& b, Bitboard mask) {
  using S = Side<W>;
  // Slider attacks include the first man met, of either colour. The AND with `mask` is what
  // removes own men, so the mask must never contain them.
  auto emit = [&](int from, int piece, Bitboard targets) {
    if constexpr (capture)
      list = EmitCaptures<W>(list, b, from, piece, targets & mask);
    else
      list = EmitQuiet<W>(list, from, piece, targets & mask);
  };
  for (Bitboard set = S::Knights(b); set;) {
    int from = PopNext<W>(set);
    emit(from, kKnight, knight_reach[from]);
  }
  for (Bitboard set = S::Bishops(b); set;) {
    int from = PopNext<W>(set);
    emit(from, kBishop, BishopAttacks(&b, from));
  }
  for (Bitboard set = S::Rooks(b); set;) {
    int from = PopNext<W>(set);
    emit(from, kRook, RookAttacks(&b, from));
  }
  for (Bitboard set = S::Queens(b); set;) {
    int from = PopNext<W>(set);
    emit(from, kQueen, QueenAttacks(&b, from));
  }
  // The king is stored as a square, not a set, so it needs no loop and comes last.
  const int king = S::King(b);
  emit(king, kKing, king_reach[king]);
  return list;
}

// Pawn moves to each square of `targets`, from `to - step`; `promotions` lists the
// promotion pieces written for a destination on the last rank.
template <bool W>
inline PackedMove* EmitPawnMoves(PackedMove* list, const BoardState& b, Bitboard targets, int step, bool capture,
                                 const int* promotions, int promotion_count) {
  const Bitboard last = Side<W>::RankSquares(7);
  while (targets) {
    int to = PopNext<W>(targets);
    // The origin is recovered by undoing the step, so all targets in one call must share the same
    // step: e4 with a step of 16 comes from e2.
    PackedMove base = static_cast<PackedMove>((to - step) | to << 6 | kPawn << 12);
    // An empty destination of a pawn capture means en passant. The board shows nothing there, so
    // code 1 is written for the captured pawn.
    if (capture) base |= static_cast<PackedMove>(b.board[to] ? CapturedCode(b, to) : 1) << 15;
    // The last rank yields one move per listed piece and no plain move, so a count of 0 suits only
    // targets that cannot reach it.
    if (square_bit[to] & last) {
      for (int i = 0; i < promotion_count; i++) *list++ = base | promotions[i] << 18;
    } else {
      *list++ = base;
    }
  }
  return list;
}

constexpr int kQueenOnly[1] = {kQueen};
constexpr int kUnderPromotions[3] = {kRook, kBishop, kKnight};
constexpr int kAllPromotions[4] = {kQueen, kRook, kBishop, kKnight};

// Square 0, a1, can never be an en-passant target, so 0 serves as the mark for none.
inline Bitboard EnPassantBit(const PlyState& state) { return state.ep_square ? square_bit[state.ep_square] : 0; }

template <bool W>
PackedMove* Captures(SearchContext* ctx, int ply, PackedMove* list) {
  const BoardState& b = ctx->current_board;
  using S = Side<W>;
  const Bitboard own = S::Occupancy(b), enemy = S::Enemy::Occupancy(b), own_pawns = S::Pawns(b);
  list = EmitPieceMoves<W, true>(list, b, enemy);
  const Bitboard empty = ~(own | enemy);
  const Bitboard last = S::RankSquares(7);
  // Queening without a capture is listed here with the captures, because it changes the material
  // just as they do; the other three promotions are left to QuietMoves.
  list =
      EmitPawnMoves<W>(list, b, S::StepForward(own_pawns) & empty & last, S::kForward, false, kQueenOnly, 1);
  // The en-passant square is empty and thus not in `enemy`; it has to be added for the pawns
  // alone, after the pieces have been handled.
  const Bitboard targets = enemy | EnPassantBit(ctx->ply_state[ply]);
  list = EmitPawnMoves<W>(list, b, S::CaptureTowardA(own_pawns) & targets, S::kTowardA, true, kQueenOnly, 1);
  list = EmitPawnMoves<W>(list, b, S::CaptureTowardH(own_pawns) & targets, S::kTowardH, true, kQueenOnly, 1);
  return list;
}

template <bool W>
PackedMove* QuietMoves(SearchContext* ctx, int ply, PackedMove* list) {
  const BoardState& b = ctx->current_board;
  using S = Side<W>;
  const Bitboard own = S::Occupancy(b), enemy = S::Enemy::Occupancy(b), own_pawns = S::Pawns(b);
  const Bitboard occupied = own | enemy;
  const int castling = S::Castling(ctx->ply_state[ply]);
  // Bit 1 is the right to castle toward the h-file, bit 2 toward the a-file.
  if (castling > 0) {
    const int e = W ? E1 : E8;
    const int enemy = W ? 0 : 1;
    // The king may not start on, cross or land on an attacked square: e1, f1 and g1 for White. The
    // path test comes first, sparing the attack tests when a man is in the way.
    if ((castling & 1) && !(occupied & (W ? castle_path_white_kside : castle_path_black_kside)) &&
        !IsSquareUnderAttack(&b, e, enemy) && !IsSquareUnderAttack(&b, e + 1, enemy) &&
        !IsSquareUnderAttack(&b, e + 2, enemy))
      *list++ = PackMove(e, e + 2, kKing);
    // The attack tests cover the c, d and e squares. The b-file square is not among them, as the
    // king does not cross it.
    if ((castling & 2) && !(occupied & (W ? castle_path_white_qside : castle_path_black_qside)) &&
        !IsSquareUnderAttack(&b, e - 2, enemy) && !IsSquareUnderAttack(&b, e - 1, enemy) &&
        !IsSquareUnderAttack(&b, e, enemy))
      *list++ = PackMove(e, e - 2, kKing);
  }
  const Bitboard empty = ~occupied;
  list = EmitPieceMoves<W, false>(list, b, empty);
  const Bitboard single = S::StepForward(own_pawns) & empty;
  // A pawn whose single step landed on its third rank started on its second. Stepping `single`
  // again, rather than the pawns, ensures that both squares are empty: a man on e3 stops e2-e4.
  list = EmitPawnMoves<W>(list, b, S::StepForward(single & S::RankSquares(2)) & empty, 2 * S::kForward, false,
                          nullptr, 0);
  list = EmitPawnMoves<W>(list, b, single, S::kForward, false, kUnderPromotions, 3);
  const Bitboard last = S::RankSquares(7);
  // Captures that promote to a rook, bishop or knight belong here, since Captures writes just the
  // queen. Without this pair of calls they would be in neither list.
  list = EmitPawnMoves<W>(list, b, S::CaptureTowardA(own_pawns) & enemy & last, S::kTowardA, true,
                          kUnderPromotions, 3);
  list = EmitPawnMoves<W>(list, b, S::CaptureTowardH(own_pawns) & enemy & last, S::kTowardH, true,
                          kUnderPromotions, 3);
  return list;
}

template <bool W>
PackedMove* Evasions(SearchContext* ctx, int ply, PackedMove* list) {
  const BoardState& b = ctx->current_board;
  using S = Side<W>;
  const Bitboard own = S::Occupancy(b), enemy = S::Enemy::Occupancy(b), own_pawns = S::Pawns(b);
  const int side = W ? 1 : 0;
  const int k = S::King(b);
  const Bitboard checkers = CollectSquareAttackers(&b, k) & enemy;
  const int n = CountBits(checkers);
  // A pawn gives check along no line: the king may step straight away from it.
  auto check_line = [&](int checker) {
    // Direction from the checker on through the king, with 0 standing for no line to avoid.
    return (S::Enemy::Pawns(b) & square_bit[checker]) ? 0 : direction_to[checker][k];
  };
  const int checker = FindLowestSquare(checkers);
  const int d1 = n ? check_line(checker) : 0;
  const int d2 = n >= 2 ? check_line(FindLowestSquare(checkers ^ square_bit[checker])) : 0;

  for (Bitboard targets = king_reach[k] & ~own; targets;) {
    int to = PopNext<W>(targets);
    // The king still stands on k during this test and shields the squares behind it, so the
    // direction test below is needed too. With a rook on e8 and the king on e4, e3 looks free, but
    // the step continues the rook's line and is dropped.
    if (IsSquareUnderAttack(&b, to, !side)) continue;
    int step = direction_to[k][to];
    if (step == d1 || step == d2) continue;
    *list++ = PackMove(k, to, kKing, CapturedCode(b, to));
  }
  // Against two checkers no single block or capture helps, so the king's moves are the whole list.
  // The same return is taken when there is no check.
  if (n != 1) return list;

  const int enemy_king = S::Enemy::King(b);
  // Another man must land between king and checker or on the checker. The enemy king's square is
  // also allowed, so a move that takes it is listed even if it leaves the check standing.
  const Bitboard target = CollectSquaresBetween(d1, k, checker) | checkers | square_bit[enemy_king];
  // A pinned man can be dropped outright: it may move only along its pin line, and no square there
  // answers a check from another man.
  auto unpinned = [&](Bitboard set) {
    Bitboard free = 0;
    for (Bitboard rest = set; rest;) {
      int sq = PopNext<W>(rest);
      if (!IsAbsolutelyPinned(&b, side, sq)) free |= square_bit[sq];
    }
    return free;
  };
  const Bitboard pawns = unpinned(own_pawns);
  // Pieces first; the king's moves are already written.
  {
    auto emit = [&](int from, int piece, Bitboard reach) {
      // EmitCaptures serves for blocks as well, because an empty square gives capture code 0, the
      // same encoding as a quiet move.
      list = EmitCaptures<W>(list, b, from, piece, reach & target & ~own);
    };
    for (Bitboard set = unpinned(S::Knights(b)); set;) {
      int from = PopNext<W>(set);
      emit(from, kKnight, knight_reach[from]);
    }
    for (Bitboard set = unpinned(S::Bishops(b)); set;) {
      int from = PopNext<W>(set);
      emit(from, kBishop, BishopAttacks(&b, from));
    }
    for (Bitboard set = unpinned(S::Rooks(b)); set;) {
      int from = PopNext<W>(set);
      emit(from, kRook, RookAttacks(&b, from));
    }
    for (Bitboard set = unpinned(S::Queens(b)); set;) {
      int from = PopNext<W>(set);
      emit(from, kQueen, QueenAttacks(&b, from));
    }
  }
  const Bitboard empty = ~(own | enemy);
  const Bitboard single = S::StepForward(pawns) & empty;
  // The landing square alone must be in `target`; the square passed over just has to be empty.
  list = EmitPawnMoves<W>(list, b, S::StepForward(single & S::RankSquares(2)) & empty & target,
                          2 * S::kForward, false, nullptr, 0);
  // All four promotions are written, as no second list supplements this one.
  list = EmitPawnMoves<W>(list, b, single & target, S::kForward, false, kAllPromotions, 4);

  const PlyState& state = ctx->ply_state[ply];
  Bitboard capture_targets = target & enemy;
  Bitboard ep = EnPassantBit(state);
  // En passant helps in two cases: the pawn blocks on the en-passant square, or the checker is the
  // pawn that just made its double step. If d7-d5 checks White, ep_square is d6, 43, and 43 - 8 =
  // 35 is the checker on d5.
  if (ep && ((target & ep) || checker == state.ep_square - S::kForward)) capture_targets |= ep;
  for (int pass = 0; pass < 2; pass++) {
    const int step = pass ? S::kTowardH : S::kTowardA;
    Bitboard targets = (pass ? S::CaptureTowardH(pawns) : S::CaptureTowardA(pawns)) & capture_targets;
    // An en-passant capture takes two men off their lines: keep it only when it
    // uncovers no slider on the king.
    if (targets & ep) {
      int to = state.ep_square;
      // Tested per pass because the capturing pawn's origin depends on the side it comes from; one
      // capture may be kept while the other is removed.
      if (IsKingExposedAfterEnPassant(&b, side, to - step, to, to - S::kForward)) targets &= ~ep;
    }
    list = EmitPawnMoves<W>(list, b, targets, step, true, kAllPromotions, 4);
  }
  return list;
}

}  // namespace

// Example: White king a5, pawn e5, black pawn d5, black rook h5. Taking on d6 empties both d5 and
// e5, so the rook reaches the king and the result is 1. A pin test on e5 alone misses this, as d5
// also stands between.
int IsKingExposedAfterEnPassant(const BoardState* pos, int side, int from, int to, int captured_square) {
  const int k = side ? pos->white_king : pos->black_king;
  const Bitboard enemy = side ? pos->black_occupancy : pos->white_occupancy;
  const Bitboard gone = square_clear[captured_square];
  // XOR toggles the three squares, which is right only if `from` and `captured_square` are
  // occupied and `to` is empty. The rotated occupancies below need the same change through their
  // own bit tables, or the diagonal and file lookups would see the old men. The position itself
  // stays untouched.
  const Bitboard occupied = (pos->white_occupancy | pos->black_occupancy) ^ square_bit[from] ^ square_bit[to] ^
                            square_bit[captured_square];
  const Bitboard left90 =
      pos->occupancy_left90 ^ square_bit_rl90[from] ^ square_bit_rl90[to] ^ square_bit_rl90[captured_square];
  const Bitboard left45 =
      pos->occupancy_left45 ^ square_bit_rl45[from] ^ square_bit_rl45[to] ^ square_bit_rl45[captured_square];
  const Bitboard right45 =
      pos->occupancy_right45 ^ square_bit_rr45[from] ^ square_bit_rr45[to] ^ square_bit_rr45[captured_square];
  const Bitboard straight = rank_attacks_occ[k][RankIndex(occupied, k)] | file_attacks_occ[k][FileIndex(left90, k)];
  const Bitboard diagonal =
      diag_rl45_attacks_occ[k][Left45Index(left45, k)] | diag_rr45_attacks_occ[k][Right45Index(right45, k)];
  // Lines are traced outward from the king, so a slider they touch attacks it. Knights, pawns and
  // the enemy king are not considered.
  return ((straight & pos->rooks_queens) | (diagonal & pos->bishops_queens)) & enemy & gone ? 1 : 0;
}

// The return value minus `list` is the number of moves written. Nothing checks the array's size,
// so the caller must provide enough room.
PackedMove* ListCaptureMoves(SearchContext* ctx, int ply, int wtm, PackedMove* list) {
  return wtm ? Captures<true>(ctx, ply, list) : Captures<false>(ctx, ply, list);
}

PackedMove* ListQuietMoves(SearchContext* ctx, int ply, int wtm, PackedMove* list) {
  return wtm ? QuietMoves<true>(ctx, ply, list) : QuietMoves<false>(ctx, ply, list);
}

// Meant for a side in check; without a check it lists king moves alone.
PackedMove* ListEvasionMoves(SearchContext* ctx, int ply, int wtm, PackedMove* list) {
  return wtm ? Evasions<true>(ctx, ply, list) : Evasions<false>(ctx, ply, list);
}
