/*
 * Fills the attack tables once and answers attack and pin questions from them. BuildAttackTables
 * derives step targets from offsets, rays and pair tables from walks along the eight directions,
 * and the occupancy tables last. The queries look outwards from a square and intersect the result
 * with piece sets, so a position's rotated occupancies must agree with its piece sets. square_bit
 * has to be filled before the build, since the sets are made from it.
 */
#include "core/attacks.h"

#include <cstdlib>

#include "core/bits.h"

Bitboard knight_reach[64];
Bitboard king_reach[64];
Bitboard white_pawn_captures[64];
Bitboard black_pawn_captures[64];
Bitboard bishop_reach_empty[64];
Bitboard rook_reach_empty[64];
Bitboard queen_reach_empty[64];
Bitboard king_zone_1[64];
Bitboard king_zone_2[64];
Bitboard ray_east[64];
Bitboard ray_north_west[64];
Bitboard ray_north[64];
Bitboard ray_north_east[64];
Bitboard ray_west[64];
Bitboard ray_south_east[64];
Bitboard ray_south[64];
Bitboard ray_south_west[64];
Bitboard squares_between[64][64];
int8_t direction_to[64][64];
Bitboard rank_attacks_occ[64][64];
Bitboard file_attacks_occ[64][64];
Bitboard diag_rl45_attacks_occ[64][64];
Bitboard diag_rr45_attacks_occ[64][64];
int32_t rank_mobility_occ[64][64];
int32_t file_mobility_occ[64][64];
int32_t diag_rl45_mobility_occ[64][64];
int32_t diag_rr45_mobility_occ[64][64];

namespace {

// The fields must agree: direction is file_step + 8 * rank_step, as in 7 = -1 + 8 * 1.
struct Step {
  int direction, file_step, rank_step;
};
// The eight line directions with their file and rank changes.
constexpr Step kLineSteps[8] = {{1, 1, 0},   {7, -1, 1},  {8, 0, 1},   {9, 1, 1},
                                {-1, -1, 0}, {-7, 1, -1}, {-8, 0, -1}, {-9, -1, -1}};

// File and rank are tested apart because a square number hides the edge: one step east of h1 (7)
// would be 8, which is a2.
bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// Squares reached from `square` by the given (file, rank) offsets.
Bitboard StepTargets(int square, const int (*offsets)[2], int count) {
  Bitboard set = 0;
  for (int i = 0; i < count; i++) {
    int f = FileOf(square) + offsets[i][0], r = RankOf(square) + offsets[i][1];
    if (OnBoard(f, r)) set |= square_bit[SquareAt(r, f)];
  }
  return set;
}

// Squares from `square` along a step up to the first square of `blockers` (included)
// or the edge.
Bitboard Walk(int square, int file_step, int rank_step, Bitboard blockers) {
  Bitboard set = 0;
  // The walk starts one step away, so the bit of the square itself in an occupancy index changes
  // nothing.
  int f = FileOf(square) + file_step, r = RankOf(square) + rank_step;
  while (OnBoard(f, r)) {
    int s = SquareAt(r, f);
    set |= square_bit[s];
    // Tested after the bit is set, so the first blocker is in the set whatever its colour.
    if (blockers & square_bit[s]) break;
    f += file_step;
    r += rank_step;
  }
  return set;
}

// One kind of line for the occupancy tables: which inner square bit k of the index
// stands for, and the two walking directions.
struct LineKind {
  Bitboard (*table)[64];
  int32_t (*mobility)[64];
  // Subtracted from the square count; with 3, a one-square diagonal scores -3.
  int mobility_bias;
  int file_step, rank_step;
};

// Inner square of the line through `square` that index bit k names; -1 when the bit
// lies beyond the line's inner squares.
int IndexBitSquare(int kind, int square, int k) {
  switch (kind) {
    // Mirrors RankIndex: bit 0 is the g-file, bit 5 the b-file. Edge squares need no bit, as a
    // walk ends there whether they are occupied or not.
    case 0: return k < 6 ? SquareAt(RankOf(square), 6 - k) : -1;
    case 1: return k < 6 ? SquareAt(k + 1, FileOf(square)) : -1;
    default: {
      bool left = kind == 2;
      int d = left ? FileOf(square) + RankOf(square) : RankOf(square) - FileOf(square) + 7;
      int length = d <= 7 ? d + 1 : 15 - d;
      // A diagonal has length - 2 inner squares, numbered from its end: with length 5, bit 0 is
      // the fourth square and bit 2 the second, while bits 3 to 5 name nothing.
      if (k > length - 3) return -1;
      int position = board_detail::DiagonalStart(d) + length - 2 - k;
      for (int s = 0; s < 64; s++)
        if ((left ? rl45_position[s] : rr45_position[s]) == position) return s;
      return -1;
    }
  }
}

void BuildOccupancyTables() {
  // The row order must match the kind numbers in IndexBitSquare: rank, file, diagonals of constant
  // file + rank, diagonals of constant rank - file.
  const LineKind kinds[4] = {{rank_attacks_occ, rank_mobility_occ, 0, 1, 0},
                             {file_attacks_occ, file_mobility_occ, 0, 0, 1},
                             {diag_rl45_attacks_occ, diag_rl45_mobility_occ, 3, -1, 1},
                             {diag_rr45_attacks_occ, diag_rr45_mobility_occ, 3, 1, 1}};
  for (int kind = 0; kind < 4; kind++) {
    const LineKind& line = kinds[kind];
    for (int s = 0; s < 64; s++) {
      int inner[6];
      for (int k = 0; k < 6; k++) inner[k] = IndexBitSquare(kind, s, k);
      for (int index = 0; index < 64; index++) {
        Bitboard blockers = 0;
        // Bits that name no inner square are dropped, so on a short diagonal many indices share
        // one set. A lookup there may pick up bits of neighbouring diagonals and still read the
        // right entry.
        for (int k = 0; k < 6; k++)
          if ((index >> k & 1) && inner[k] >= 0) blockers |= square_bit[inner[k]];
        Bitboard set = Walk(s, line.file_step, line.rank_step, blockers) |
                       Walk(s, -line.file_step, -line.rank_step, blockers);
        line.table[s][index] = set;
        line.mobility[s][index] = CountBits(set) - line.mobility_bias;
      }
    }
  }
}

}  // namespace

const Bitboard* RayTable(int direction) {
  switch (direction) {
    case 1: return ray_east;
    case 7: return ray_north_west;
    case 8: return ray_north;
    case 9: return ray_north_east;
    case -1: return ray_west;
    case -7: return ray_south_east;
    case -8: return ray_south;
    case -9: return ray_south_west;
    default: return nullptr;
  }
}

void BuildAttackTables() {
  static constexpr int kKnightOffsets[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
  static constexpr int kKingOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  static constexpr int kWhitePawnOffsets[2][2] = {{-1, 1}, {1, 1}};
  static constexpr int kBlackPawnOffsets[2][2] = {{-1, -1}, {1, -1}};
  for (int s = 0; s < 64; s++) {
    knight_reach[s] = StepTargets(s, kKnightOffsets, 8);
    king_reach[s] = StepTargets(s, kKingOffsets, 8);
    white_pawn_captures[s] = StepTargets(s, kWhitePawnOffsets, 2);
    black_pawn_captures[s] = StepTargets(s, kBlackPawnOffsets, 2);
    king_zone_1[s] = king_zone_2[s] = 0;
    for (int t = 0; t < 64; t++) {
      int distance = KingDistance(s, t);
      if (distance <= 1) king_zone_1[s] |= square_bit[t];
      if (distance <= 2) king_zone_2[s] |= square_bit[t];
    }
    for (const Step& step : kLineSteps)
      const_cast<Bitboard*>(RayTable(step.direction))[s] = Walk(s, step.file_step, step.rank_step, 0);
    rook_reach_empty[s] = ray_east[s] | ray_west[s] | ray_north[s] | ray_south[s];
    bishop_reach_empty[s] = ray_north_west[s] | ray_north_east[s] | ray_south_east[s] | ray_south_west[s];
    queen_reach_empty[s] = rook_reach_empty[s] | bishop_reach_empty[s];
  }

  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++) {
      direction_to[a][b] = 0;
      squares_between[a][b] = ~Bitboard{0};
    }
  for (int a = 0; a < 64; a++)
    for (const Step& step : kLineSteps) {
      Bitboard between = 0;
      int f = FileOf(a) + step.file_step, r = RankOf(a) + step.rank_step;
      while (OnBoard(f, r)) {
        int b = SquareAt(r, f);
        direction_to[a][b] = static_cast<int8_t>(step.direction);
        // Stored before b is added, so b is left out and a neighbour gets the empty set: from a1
        // to d1 the entry holds b1 and c1.
        squares_between[a][b] = between;
        between |= square_bit[b];
        f += step.file_step;
        r += step.rank_step;
      }
    }

  BuildOccupancyTables();
}

// Looks backwards: a man attacks the square when the same kind of man placed there would reach it.
// Pawns are not symmetric, so White pawn captures from the square find Black pawns and the
// reverse.
Bitboard CollectSquareAttackers(const BoardState* pos, int square) {
  return (RookAttacks(pos, square) & pos->rooks_queens) | (BishopAttacks(pos, square) & pos->bishops_queens) |
         (king_reach[square] & (square_bit[pos->white_king] | square_bit[pos->black_king])) |
         (knight_reach[square] & (pos->w_knight | pos->b_knight)) |
         (white_pawn_captures[square] & pos->b_pawn) | (black_pawn_captures[square] & pos->w_pawn);
}

int IsSquareUnderAttack(const BoardState* pos, int square, int side) {
  if (side) {
    if (black_pawn_captures[square] & pos->w_pawn) return 1;
    if (knight_reach[square] & pos->w_knight) return 1;
    // bishops_queens and rooks_queens mix both colours, hence the extra mask with one side's
    // occupancy.
    if (BishopAttacks(pos, square) & pos->bishops_queens & pos->white_occupancy) return 1;
    if (RookAttacks(pos, square) & pos->rooks_queens & pos->white_occupancy) return 1;
    if (king_reach[square] & square_bit[pos->white_king]) return 1;
  } else {
    if (white_pawn_captures[square] & pos->b_pawn) return 1;
    if (knight_reach[square] & pos->b_knight) return 1;
    if (BishopAttacks(pos, square) & pos->bishops_queens & pos->black_occupancy) return 1;
    if (RookAttacks(pos, square) & pos->rooks_queens & pos->black_occupancy) return 1;
    if (king_reach[square] & square_bit[pos->black_king]) return 1;
  }
  return 0;
}

Bitboard CollectSquaresBetween(int direction, int a, int b) {
  const Bitboard* ray = RayTable(direction);
  if (!ray) return 0;
  // ray[b] runs past a to the edge and ray[a - direction] is its part from a onwards, so the XOR
  // leaves what lies before a. With direction 1, b = 0 and a = 3, squares 1-7 against 3-7 leave 1
  // and 2. If a is not on that ray, the index a - direction can leave the table.
  return ray[a - direction] ^ ray[b];
}

int IsAbsolutelyPinned(const BoardState* pos, int side, int square) {
  int king = side ? pos->white_king : pos->black_king;
  Bitboard enemy = side ? pos->black_occupancy : pos->white_occupancy;
  Bitboard line;
  Bitboard sliders;
  switch (std::abs(direction_to[square][king])) {
    case 1:
      line = RankAttacks(pos, square);
      sliders = pos->rooks_queens;
      break;
    case 8:
      line = FileAttacks(pos, square);
      sliders = pos->rooks_queens;
      break;
    case 7:
      line = DiagonalAttacksLeft45(pos, square);
      sliders = pos->bishops_queens;
      break;
    case 9:
      line = DiagonalAttacksRight45(pos, square);
      sliders = pos->bishops_queens;
      break;
    default: return 0;
  }
  // The line reaches the first man both ways. If it holds the king, that way ends at the king, so
  // an enemy slider in the same set stands on the other side. King e1, man e4, enemy rook e8 and
  // nothing else on the file: the set from e4 holds both e1 and e8.
  return (line & square_bit[king]) && (line & sliders & enemy) ? 1 : 0;
}
