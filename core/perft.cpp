/*
 * Counts legal move paths by walking the tree on the shared board and adding up move counts at the
 * last ply. Perft makes and retracts each generated move, skips those that leave the mover's king
 * attacked, and recurses for the other colour. At depth 1 CountLegal answers from bitboards
 * without changing the board. It builds the checkers first, then the mask of squares that answer a
 * check, then the pinned men, and the later counts depend on all three.
 */
#include "core/perft.h"

#include <bit>

#include "core/attacks.h"
#include "core/bits.h"
#include "core/board.h"
#include "core/context.h"
#include "core/makemove.h"
#include "core/masks.h"
#include "core/movegen.h"

namespace {

// Square 0 is the highest bit, so a step up the board is a right shift: e2, square 12, is bit 51,
// and a step of 8 gives bit 43, which is square 20, e3.
inline Bitboard Shift(Bitboard set, int step) { return step > 0 ? set >> step : set << -step; }

// Is `square` attacked by the enemy of W once W's king has left `king`?
template <bool W>
inline bool IsAttackedWithoutKing(const BoardState& b, int square, Bitboard occupied, Bitboard left90, Bitboard left45,
                                  Bitboard right45) {
  const Bitboard enemy = W ? b.black_occupancy : b.white_occupancy;
  if (W ? (white_pawn_captures[square] & b.b_pawn) : (black_pawn_captures[square] & b.w_pawn)) return true;
  if (knight_reach[square] & (W ? b.b_knight : b.w_knight)) return true;
  if (king_reach[square] & square_bit[W ? b.black_king : b.white_king]) return true;
  const Bitboard straight = rank_attacks_occ[square][RankIndex(occupied, square)] |
                            file_attacks_occ[square][FileIndex(left90, square)];
  if (straight & b.rooks_queens & enemy) return true;
  const Bitboard diagonal = diag_rl45_attacks_occ[square][Left45Index(left45, square)] |
                            diag_rr45_attacks_occ[square][Right45Index(right45, square)];
  return (diagonal & b.bishops_queens & enemy) != 0;
}

// Pawn destinations counted with four moves for each promotion square.
inline int CountPawnTargets(Bitboard targets, Bitboard last_rank) {
  return CountBits(targets) + 3 * CountBits(targets & last_rank);
}

template <bool W>
int CountLegal(SearchContext* ctx, int ply) {
  const BoardState& b = ctx->current_board;
  const Bitboard own = W ? b.white_occupancy : b.black_occupancy;
  const Bitboard enemy = W ? b.black_occupancy : b.white_occupancy;
  const Bitboard occupied = own | enemy;
  const Bitboard empty = ~occupied;
  const int k = W ? b.white_king : b.black_king;
  const Bitboard checkers = CollectSquareAttackers(&b, k) & enemy;
  int count = 0;

  // The king is lifted from the plain and the rotated boards so that he does not shield the square
  // behind him: with a rook on a1 checking a king on e1, f1 must count as attacked.
  const Bitboard occ_k = occupied ^ square_bit[k];
  const Bitboard left90_k = b.occupancy_left90 ^ square_bit_rl90[k];
  const Bitboard left45_k = b.occupancy_left45 ^ square_bit_rl45[k];
  const Bitboard right45_k = b.occupancy_right45 ^ square_bit_rr45[k];
  for (Bitboard targets = king_reach[k] & ~own; targets; targets &= targets - 1) {
    int to = 63 - std::countr_zero(targets);
    if (!IsAttackedWithoutKing<W>(b, to, occ_k, left90_k, left45_k, right45_k)) count++;
  }
  // One move by another man cannot answer two checkers, so only the king moves count.
  if (checkers & (checkers - 1)) return count;

  Bitboard mask = ~own;
  if (checkers) {
    int c = FindLowestSquare(checkers);
    // Other men must capture the checker or step in between: against a rook on e8 checking e1 they
    // may go to e2 through e8. A checker not in line with the king leaves just its own square.
    mask = checkers | (direction_to[k][c] ? squares_between[k][c] : 0);
  }

  Bitboard pinned = 0;
  Bitboard snipers =
      ((rook_reach_empty[k] & b.rooks_queens) | (bishop_reach_empty[k] & b.bishops_queens)) & enemy;
  for (; snipers; snipers &= snipers - 1) {
    int s = 63 - std::countr_zero(snipers);
    Bitboard between = squares_between[k][s] & occupied;
    // Clearing the lowest bit leaves zero when a single man stands between, and an own man there
    // is pinned. A checking slider has nothing between and is passed over.
    if (between && !(between & (between - 1)) && (between & own)) pinned |= between;
  }
  // The ray may run on past the pinner, which does no harm: the pinner blocks the slider attacks
  // and pawn steps that are intersected with it.
  auto pin_ray = [&](int square) { return RayTable(direction_to[k][square])[k]; };

  const Bitboard knights = W ? b.w_knight : b.b_knight;
  // A knight's jump always leaves the pin line, so pinned knights have no moves.
  for (Bitboard set = knights & ~pinned; set; set &= set - 1) {
    int from = 63 - std::countr_zero(set);
    count += CountBits(knight_reach[from] & mask);
  }
  auto count_slider = [&](Bitboard set, auto attacks) {
    for (; set; set &= set - 1) {
      int from = 63 - std::countr_zero(set);
      Bitboard t = attacks(from) & mask;
      if (pinned & square_bit[from]) t &= pin_ray(from);
      count += CountBits(t);
    }
  };
  // Queens are in both sets, but their diagonal and straight moves do not overlap, so none is
  // counted twice.
  const Bitboard bishops_queens = b.bishops_queens & own;
  const Bitboard rooks_queens = b.rooks_queens & own;
  count_slider(bishops_queens, [&](int from) { return BishopAttacks(&b, from); });
  count_slider(rooks_queens, [&](int from) { return RookAttacks(&b, from); });

  constexpr int forward = W ? 8 : -8;
  const Bitboard last = rank_squares[W ? 7 : 0];
  const Bitboard third = rank_squares[W ? 2 : 5];
  // `allowed` limits destinations, not the first step of a double push: with the king on a4 and a
  // rook on h4, e2-e4 blocks the check although e3 would not. The two capture directions are
  // counted apart because two pawns may take on the same square.
  auto count_pawns = [&](Bitboard pawns, Bitboard allowed) {
    const Bitboard single = Shift(pawns, forward) & empty;
    const Bitboard twice = Shift(single & third, forward) & empty;
    const Bitboard toward_a = Shift(pawns & not_file_a, W ? 7 : -9) & enemy;
    const Bitboard toward_h = Shift(pawns & not_file_h, W ? 9 : -7) & enemy;
    return CountPawnTargets(single & allowed, last) + CountBits(twice & allowed) +
           CountPawnTargets(toward_a & allowed, last) + CountPawnTargets(toward_h & allowed, last);
  };
  const Bitboard pawns = W ? b.w_pawn : b.b_pawn;
  count += count_pawns(pawns & ~pinned, mask);
  for (Bitboard set = pawns & pinned; set; set &= set - 1) {
    int from = 63 - std::countr_zero(set);
    count += count_pawns(square_bit[from], mask & pin_ray(from));
  }

  const PlyState& state = ctx->ply_state[ply];
  if (state.ep_square) {
    const int ep = state.ep_square;
    const int victim = ep - forward;
    // The exposure test sees sliders only, so checks by knights and pawns are settled here: they
    // rule out en passant unless the checker is the victim. After e7-e5 the target is 44 (e6) and
    // the victim 36 (e5).
    const Bitboard leapers = checkers & (b.w_knight | b.b_knight | b.w_pawn | b.b_pawn) & square_clear[victim];
    if (!leapers)
      for (Bitboard set = (W ? black_pawn_captures[ep] : white_pawn_captures[ep]) & pawns; set; set &= set - 1) {
        int from = 63 - std::countr_zero(set);
        if (!IsKingExposedAfterEnPassant(&b, W ? 1 : 0, from, ep, victim)) count++;
      }
  }

  const int castling = W ? state.white_castling : state.black_castling;
  if (castling > 0 && !checkers) {
    const int e = W ? E1 : E8;
    const int side = W ? 0 : 1;
    if ((castling & 1) && !(occupied & (W ? castle_path_white_kside : castle_path_black_kside)) &&
        !IsSquareUnderAttack(&b, e + 1, side) && !IsSquareUnderAttack(&b, e + 2, side))
      count++;
    // The king crosses only the d- and c-files, so an attack on the b-file square does not matter.
    if ((castling & 2) && !(occupied & (W ? castle_path_white_qside : castle_path_black_qside)) &&
        !IsSquareUnderAttack(&b, e - 1, side) && !IsSquareUnderAttack(&b, e - 2, side))
      count++;
  }
  return count;
}

template <bool W>
uint64_t Perft(SearchContext* ctx, int ply, int depth) {
  if (depth == 1) return static_cast<uint64_t>(CountLegal<W>(ctx, ply));
  BoardState& b = ctx->current_board;
  const int side = W ? 1 : 0;
  PackedMove moves[256];
  PackedMove* end;
  const bool in_check = IsSquareUnderAttack(&b, W ? b.white_king : b.black_king, !side);
  if (in_check) {
    end = ListEvasionMoves(ctx, ply, side, moves);
  } else {
    end = ListCaptureMoves(ctx, ply, side, moves);
    end = ListQuietMoves(ctx, ply, side, end);
  }
  uint64_t total = 0;
  for (PackedMove* m = moves; m < end; m++) {
    ApplyMove(ctx, ply, *m, side);
    // Evasions are legal as generated; other moves may leave the king attacked.
    if (in_check || !IsSquareUnderAttack(&b, W ? b.white_king : b.black_king, !side))
      total += Perft<!W>(ctx, ply + 1, depth - 1);
    RetractMove(ctx, ply, *m, side);
  }
  return total;
}

}  // namespace

int CountLegalMoves(SearchContext* ctx, int ply, int wtm) {
  return wtm ? CountLegal<true>(ctx, ply) : CountLegal<false>(ctx, ply);
}

uint64_t CountPerftLeaves(SearchContext* ctx, int ply, int depth, int wtm) {
  // From the starting position, depth 2 makes the 20 first moves and counts 20 replies to each,
  // giving 400.
  if (depth <= 0) return 1;
  return wtm ? Perft<true>(ctx, ply, depth) : Perft<false>(ctx, ply, depth);
}
