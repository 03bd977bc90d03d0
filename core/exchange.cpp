/*
 * Works out what a capture on one square is worth when both sides keep recapturing there with
 * their least valuable man. ComputeStaticExchange keeps a set of attackers and removes each man as
 * it is used, while AddUncoveredAttacker adds the slider that stood behind it. The board itself
 * never changes.
 */
#include "core/exchange.h"

#include <algorithm>

#include "core/attacks.h"
#include "core/bits.h"

namespace {

inline int ValueOn(const BoardState* pos, int square) {
  int code = pos->board[square];
  return capture_order_values[code < 0 ? -code : code];
}

}  // namespace

// The line is looked up from the vacated square, and the ray keeps only its part in the given
// direction, pointing away from the target. A direction of no line returns the set unchanged.
Bitboard AddUncoveredAttacker(const BoardState* pos, int square, Bitboard attackers, int direction) {
  Bitboard line, sliders;
  switch (direction) {
    case 1:
    case -1:
      line = RankAttacks(pos, square);
      sliders = pos->rooks_queens;
      break;
    case 8:
    case -8:
      line = FileAttacks(pos, square);
      sliders = pos->rooks_queens;
      break;
    case 7:
    case -7:
      line = DiagonalAttacksLeft45(pos, square);
      sliders = pos->bishops_queens;
      break;
    case 9:
    case -9:
      line = DiagonalAttacksRight45(pos, square);
      sliders = pos->bishops_queens;
      break;
    default: return attackers;
  }
  return attackers | (line & RayTable(direction)[square] & sliders);
}

int ComputeStaticExchange(const BoardState* pos, int from, int to, int wtm) {
  int gain[40];
  Bitboard attackers = CollectSquareAttackers(pos, to) & square_clear[from];
  gain[0] = ValueOn(pos, to);
  int on_square = ValueOn(pos, from);
  if (direction_to[to][from]) attackers = AddUncoveredAttacker(pos, from, attackers, direction_to[to][from]);
  int n = 1;
  for (int side = !wtm; n < 40; side = !side) {
    const Bitboard own = side ? pos->white_occupancy : pos->black_occupancy;
    const Bitboard kinds[5] = {side ? pos->w_pawn : pos->b_pawn, side ? pos->w_knight : pos->b_knight,
                               side ? pos->w_bishop : pos->b_bishop, side ? pos->w_rook : pos->b_rook,
                               side ? pos->w_queen : pos->b_queen};
    int square = 64;
    for (Bitboard kind : kinds)
      if (kind & attackers) {
        square = FindLowestSquare(kind & attackers);
        break;
      }
    if (square == 64) {
      // The king captures only when no other man of its side can.
      const int king = side ? pos->white_king : pos->black_king;
      if (attackers & own & square_bit[king]) square = king;
    }
    if (square == 64) break;
    // Each entry is the balance for the side capturing at that step. With pawn 1 and knight 3, a
    // knight taking a pawn guarded by a pawn gives gain[0] = 1 and gain[1] = 3 - 1 = 2. The
    // closing loop folds back from the end, letting a side decline a losing recapture: min(1, -2)
    // = -2.
    gain[n] = on_square - gain[n - 1];
    on_square = ValueOn(pos, square);
    attackers &= square_clear[square];
    if (direction_to[to][square]) attackers = AddUncoveredAttacker(pos, square, attackers, direction_to[to][square]);
    n++;
  }
  while (--n > 0) gain[n - 1] = std::min(gain[n - 1], -gain[n]);
  return gain[0];
}
