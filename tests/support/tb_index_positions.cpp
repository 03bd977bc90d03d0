/*
 * Generates, checks, compares and prints test positions for the table index functions, and turns
 * an index back into a position. The piece lists hold no men counts, so they travel with a
 * TbMaterial or shape that says how many slots of each kind are in use. Kinds are numbered 0 to 4
 * for pawn, knight, bishop, rook and queen, and squares run from 0 for a1 to 63 for h8. Decoding
 * peels digits off the index and places the men, but leaves legality to a separate test, because
 * some indices decode to men standing on each other.
 */
#include "support/tb_index_positions.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "core/board.h"
#include "core/fen.h"

namespace {

// The pointer leads into `l` itself, so writing through it changes the list. The caller must bound
// the slots by its own counts.
int32_t* Slots(TbPieceList& l, int kind) {
  int32_t* slots[5] = {l.pawns, l.knights, l.bishops, l.rooks, l.queens};
  return slots[kind];
}
// The cast only reuses the lookup above; the result is const again, so the list cannot be changed
// through it.
const int32_t* Slots(const TbPieceList& l, int kind) { return Slots(const_cast<TbPieceList&>(l), kind); }

constexpr int kKnightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
// The order matters: the four straight rays come first and the four diagonal ones last, and
// Attacks tells them apart by ray >= 4.
constexpr int kRays[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// Whether the men of `list` (pawns moving up when `up`) attack `target`, with the squares
// in `occupied` blocking lines.
bool Attacks(const TbPieceList& list, const int counts[5], bool up, int target, const bool occupied[64]) {
  // Square 28 gives file 4 and rank 3, which is e4.
  const int tf = target & 7, tr = target >> 3;
  for (int i = 0; i < counts[0]; ++i) {
    int s = list.pawns[i], f = s & 7, r = s >> 3;
    // A pawn on e4 moving up attacks rank index 4 on files 3 and 5, so d5 and f5. The file test
    // also stops captures wrapping round the board edge.
    if (r + (up ? 1 : -1) == tr && (f - tf == 1 || tf - f == 1)) return true;
  }
  for (int i = 0; i < counts[1]; ++i) {
    int s = list.knights[i];
    for (const auto& d : kKnightSteps) {
      if ((s & 7) + d[0] == tf && (s >> 3) + d[1] == tr) return true;
    }
  }
  for (int kind = 2; kind <= 4; ++kind) {
    for (int i = 0; i < counts[kind]; ++i) {
      int s = Slots(list, kind)[i];
      for (int ray = 0; ray < 8; ++ray) {
        bool diagonal = ray >= 4;
        // A queen, kind 4, passes both conditions and so uses all eight rays.
        if ((kind == 2 && !diagonal) || (kind == 3 && diagonal)) continue;
        int f = (s & 7) + kRays[ray][0], r = (s >> 3) + kRays[ray][1];
        for (; OnBoard(f, r); f += kRays[ray][0], r += kRays[ray][1]) {
          // The target must be tested before the blocker, since the target square is itself
          // occupied when a king stands there.
          if (f == tf && r == tr) return true;
          if (occupied[r * 8 + f]) break;
        }
      }
    }
  }
  return false;
}

// The order is fixed: both kings, then for each kind the first side's men followed by the
// second's. AreSameTbPosition relies on it when it compares two of these lists.
std::vector<int> AllSquares(const TbMaterial& m, const TbTestPosition& p) {
  std::vector<int> squares = {p.first.king, p.second.king};
  for (int k = 0; k < 5; ++k) {
    for (int i = 0; i < m.first[k]; ++i) squares.push_back(Slots(p.first, k)[i]);
    for (int i = 0; i < m.second[k]; ++i) squares.push_back(Slots(p.second, k)[i]);
  }
  return squares;
}

// Applies f to the kings, the men in use and the en-passant square of a copy. The flip is left
// alone, so a caller that turns the board upside down must adjust it.
template <class F>
TbTestPosition MapSquares(const TbMaterial& m, const TbTestPosition& p, F f) {
  TbTestPosition q = p;
  for (TbPieceList* l : {&q.first, &q.second}) {
    const int* counts = l == &q.first ? m.first : m.second;
    l->king = f(l->king);
    for (int k = 0; k < 5; ++k) {
      for (int i = 0; i < counts[k]; ++i) Slots(*l, k)[i] = f(Slots(*l, k)[i]);
    }
  }
  // The marker for no en-passant square is not a square, and mapping it would turn it into some
  // other value.
  if (q.ep != kTbNoEnPassant) q.ep = f(q.ep);
  return q;
}

// Sorts just the slots in use, so that leftover values in the others cannot move in among the men.
void SortMen(const TbMaterial& m, TbTestPosition& p) {
  for (int k = 0; k < 5; ++k) {
    std::sort(Slots(p.first, k), Slots(p.first, k) + m.first[k]);
    std::sort(Slots(p.second, k), Slots(p.second, k) + m.second[k]);
  }
}

uint64_t Choose(int n, int k) { return tb_scheme_detail::Choose(n, k); }

// Ranks of n men of one kind from their combination digit, lowest first.
std::vector<int> UnrankCombination(uint64_t digit, int n) {
  // The digit is a sum of Choose(rank, i) over the men, found greedily from the highest man down.
  // For digit 7 and two men, the upper rank is 4, as Choose(4, 2) = 6 fits and Choose(5, 2) = 10
  // does not; the remaining 1 gives rank 1, so the result is {1, 4}.
  std::vector<int> ranks(n);
  for (int i = n; i >= 1; --i) {
    // The i-th lowest man has at least i - 1 men below it, and Choose(i - 1, i) is 0, so digit 0
    // yields ranks 0 to n - 1.
    int r = i - 1;
    while (Choose(r + 1, i) <= digit) ++r;
    ranks[i - 1] = r;
    digit -= Choose(r, i);
  }
  return ranks;
}

// The square of ordinal `rank` among the squares 0-63 that `allowed` admits.
template <class F>
int NthAllowedSquare(int rank, F allowed) {
  for (int s = 0; s < 64; ++s) {
    // The rank counts down on allowed squares alone, because the && skips the decrement for the
    // rest. With too few allowed squares the result is -1, which IsLegalTbPosition rejects.
    if (allowed(s) && rank-- == 0) return s;
  }
  return -1;
}

// Kings of king pair `kk` (squares as the table numbers them).
bool KingsOfPair(bool pawn_pairs, int kk, int* sk, int* ok) {
  // Inverts both king pair tables in one scan. The result is a static built on the first call, so
  // the tables must already be filled by then.
  struct Inverse {
    int16_t squares[2][kTbPawnKingPairs][2];
    Inverse() {
      for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
          for (int pawn = 0; pawn < 2; ++pawn) {
            int k = (pawn ? king_pair_index_pawn : king_pair_index_pawnless)[a][b];
            if (k != kTbNoKingPair) {
              squares[pawn][k][0] = static_cast<int16_t>(a);
              squares[pawn][k][1] = static_cast<int16_t>(b);
            }
          }
        }
      }
    }
  };
  static const Inverse inverse;
  // The limit depends on the table chosen, although both halves of the array have the same size.
  // On failure the outputs keep their old values.
  if (kk < 0 || kk >= (pawn_pairs ? kTbPawnKingPairs : kTbPawnlessKingPairs)) return false;
  *sk = inverse.squares[pawn_pairs][kk][0];
  *ok = inverse.squares[pawn_pairs][kk][1];
  return true;
}

// Splits a group number into king pair and men (squares turned by `turn`).
bool DecodeGroup(uint64_t number, int men, const int8_t (&kinds)[3], const int8_t (&types)[3],
                 bool other_pawns, const int8_t* counts, bool pawn_pairs, int turn, int* sk, int* ok,
                 int (*squares)[3]) {
  const int pair_count = pawn_pairs ? kTbPawnKingPairs : kTbPawnlessKingPairs;
  int kk;
  uint64_t digits = 0;
  // Without men in the group, the number is the king pair itself.
  if (men == 0) {
    if (number >= static_cast<uint64_t>(pair_count)) return false;
    kk = static_cast<int>(number);
  } else {
    const int32_t* offsets = tb_scheme_detail::GroupOffsetsOf(pawn_pairs, men, types);
    // Finds the last king pair whose offset is not above the number. With offsets 0, 10, 25 and
    // number 12, the pair is 1 and 2 remains as digits. Where pairs share an offset because some
    // hold no placements, upper_bound passes the empty ones.
    kk = static_cast<int>(std::upper_bound(offsets, offsets + pair_count, static_cast<int64_t>(number)) -
                          offsets) -
         1;
    digits = number - static_cast<uint64_t>(offsets[kk]);
  }
  KingsOfPair(pawn_pairs, kk, sk, ok);
  int nk = 0;
  while (nk < 3 && kinds[nk] != kTbNoKind) ++nk;
  uint64_t radix[3];
  for (int i = 0; i < nk; ++i) {
    int type = other_pawns ? 0 : kinds[i] + 1;
    // Each radix is the number of ways to put that kind's men on the squares open to it for these
    // kings.
    radix[i] = Choose(TbOpenSquares(type, *sk, *ok), counts[kinds[i]]);
  }
  // The last kind is the least significant digit, so kinds are peeled off from the back.
  for (int i = nk - 1; i >= 0; --i) {
    int kind = kinds[i], type = other_pawns ? 0 : kind + 1;
    uint64_t d = digits % radix[i];
    digits /= radix[i];
    std::vector<int> ranks = UnrankCombination(d, counts[kind]);
    const auto& map = tb_placement_maps[type][*ok];
    // The map depends on the `ok` king alone and may admit the square of the other king, which has
    // to be left out of the count.
    bool king_open = map[*sk] != kTbNoPlacement;
    for (int j = 0; j < counts[kind]; ++j) {
      // Ranks count squares in the table's own frame, so the turn is applied after the lookup. The
      // kings are turned last for the same reason, as the map is still read with their unturned
      // squares.
      squares[kind][j] =
          NthAllowedSquare(ranks[j],
                           [&](int s) { return map[s] != kTbNoPlacement && !(king_open && s == *sk); }) ^
          turn;
    }
  }
  *sk ^= turn;
  *ok ^= turn;
  // A remainder means the number lies beyond what this king pair can hold.
  return digits == 0;
}

}  // namespace

// Each man takes three characters, as in "Nb1", with spaces between them optional. Letters must be
// K or one of PNBRQ, and a letter's place in that string is its kind.
TbPieceList ParseTbMen(const char* text) {
  TbPieceList list{};
  int used[5] = {};
  for (const char* c = text; *c;) {
    if (*c == ' ') {
      ++c;
      continue;
    }
    int square = ParseTbSquare(c + 1);
    if (*c == 'K') {
      list.king = square;
    } else {
      int kind = static_cast<int>(std::strchr("PNBRQ", *c) - "PNBRQ");
      Slots(list, kind)[used[kind]++] = square;
    }
    c += 3;
  }
  return list;
}

// Entry 0 is skipped, which leaves 0 free to mean not found.
int FindTbEntry(const std::string& signature) {
  for (int e = 1; e < kTbCatalogueEntries; ++e) {
    if (signature == tb_catalogue[e].signature) return e;
  }
  return 0;
}

TbMaterial TbMaterialOf(int entry) {
  TbMaterial m;
  const char* sig = tb_catalogue[entry].signature;
  int* side = m.first;
  // Starts after the first side's king, so the next 'k' begins the second side. "krpkn" gives the
  // first side a rook and a pawn and the second a knight.
  for (const char* c = sig + 1; *c; ++c) {
    if (*c == 'k') {
      side = m.second;
      continue;
    }
    ++side[std::strchr("pnbrq", *c) - "pnbrq"];
  }
  return m;
}

// Relies on the counts in `m` matching the men placed in `p`.
bool IsLegalTbPosition(const TbMaterial& m, int side, const TbTestPosition& p) {
  std::vector<int> squares = AllSquares(m, p);
  bool occupied[64] = {};
  for (int s : squares) {
    // The range test comes first because it guards the array access.
    if (s < 0 || s > 63 || occupied[s]) return false;
    occupied[s] = true;
  }
  for (int i = 0; i < m.first[0]; ++i) {
    if (p.first.pawns[i] < 8 || p.first.pawns[i] > 55) return false;
  }
  for (int i = 0; i < m.second[0]; ++i) {
    if (p.second.pawns[i] < 8 || p.second.pawns[i] > 55) return false;
  }
  if (AreKingsInContact(p.first.king, p.second.king)) return false;
  const bool first_up = p.flip == 0;
  const TbPieceList& mover = side == 0 ? p.first : p.second;
  const TbPieceList& other = side == 0 ? p.second : p.first;
  const int* mover_counts = side == 0 ? m.first : m.second;
  // Flip 1 reverses both sides: with side 1 to move and flip 1, the mover's pawns go up.
  const bool mover_up = (side == 0) == first_up;
  // If the mover already attacks the other king, the other side left its king in check on the
  // previous move.
  if (Attacks(mover, mover_counts, mover_up, other.king, occupied)) return false;
  return p.ep == kTbNoEnPassant || CountTbEnPassantCapturers(m, side, p) > 0;
}

int CountTbEnPassantCapturers(const TbMaterial& m, int side, const TbTestPosition& p) {
  if (p.ep == kTbNoEnPassant) return 0;
  const bool mover_up = (side == 0) == (p.flip == 0);
  const TbPieceList& mover = side == 0 ? p.first : p.second;
  const TbPieceList& other = side == 0 ? p.second : p.first;
  const int* mover_counts = side == 0 ? m.first : m.second;
  const int* other_counts = side == 0 ? m.second : m.first;
  // The other side's pawn stepped from `origin` over `p.ep` to `pawn`.
  const int step = mover_up ? 8 : -8;
  // With the mover going up and the target on e6 (44), the pawn is on e5 (36) and came from e7
  // (52). The capturers can then stand on d5 and f5.
  const int pawn = p.ep - step, origin = p.ep + step;
  // The target must lie on the mover's sixth rank, which also keeps `pawn` and `origin` on the
  // board.
  if (p.ep < 0 || p.ep > 63 || (p.ep >> 3) != (mover_up ? 5 : 2)) return 0;
  for (int s : AllSquares(m, p)) {
    if (s == p.ep || s == origin) return 0;
  }
  bool pawn_there = false;
  for (int i = 0; i < other_counts[0]; ++i) pawn_there |= other.pawns[i] == pawn;
  if (!pawn_there) return 0;
  int capturers = 0;
  for (int df : {-1, 1}) {
    int f = (pawn & 7) + df;
    // Without this test, the neighbour of a pawn on h5 (39) would be a6 (40).
    if (f < 0 || f > 7) continue;
    for (int i = 0; i < mover_counts[0]; ++i) capturers += mover.pawns[i] == pawn + df;
  }
  return capturers;
}

// Draws whole positions and throws them away until one is legal. It does not return if the
// material allows none, and `en_passant` needs a pawn on each side.
TbTestPosition RandomLegalTbPosition(const TbMaterial& m, int side, bool en_passant, std::mt19937_64& rng) {
  std::uniform_int_distribution<int> square(0, 63), pawn_square(8, 55), coin(0, 1), file(0, 7);
  for (;;) {
    TbTestPosition p;
    p.flip = coin(rng);
    const bool mover_up = (side == 0) == (p.flip == 0);
    bool taken[64] = {};
    auto place = [&](int s) {
      if (taken[s]) return false;
      taken[s] = true;
      return true;
    };
    TbPieceList& mover = side == 0 ? p.first : p.second;
    TbPieceList& other = side == 0 ? p.second : p.first;
    const int* mover_counts = side == 0 ? m.first : m.second;
    const int* other_counts = side == 0 ? m.second : m.first;
    int placed_mover_pawns = 0, placed_other_pawns = 0;
    if (en_passant) {
      // The double step just made, and a pawn beside it.
      int f = file(rng), df = coin(rng) ? 1 : -1;
      // Turns the neighbour inward at the edge: a pawn on file 7 gets its partner on file 6.
      if (f + df < 0 || f + df > 7) df = -df;
      int pawn = (mover_up ? 4 : 3) * 8 + f, step = mover_up ? 8 : -8;
      p.ep = pawn + step;
      place(pawn);
      // The target and origin squares are reserved so that no later man lands on them.
      place(p.ep);
      place(p.ep + step);
      place(pawn + df);
      other.pawns[placed_other_pawns++] = pawn;
      mover.pawns[placed_mover_pawns++] = pawn + df;
    }
    // A clash ends the attempt early; squares not yet drawn do not matter, since the position is
    // discarded.
    bool ok = place(mover.king = square(rng)) && place(other.king = square(rng));
    for (int k = 0; k < 5 && ok; ++k) {
      // Pawn slots filled by the en-passant setup are kept, and random pawns go after them.
      for (int i = k == 0 ? placed_mover_pawns : 0; i < mover_counts[k] && ok; ++i) {
        ok = place(Slots(mover, k)[i] = k == 0 ? pawn_square(rng) : square(rng));
      }
      for (int i = k == 0 ? placed_other_pawns : 0; i < other_counts[k] && ok; ++i) {
        ok = place(Slots(other, k)[i] = k == 0 ? pawn_square(rng) : square(rng));
      }
    }
    if (en_passant) {
      taken[p.ep] = taken[p.ep + (mover_up ? 8 : -8)] = false;  // empty, as legality asks
    }
    if (ok && IsLegalTbPosition(m, side, p)) return p;
  }
}

std::vector<TbTestPosition> TbImages(const TbMaterial& m, const TbTestPosition& p, bool pawns) {
  // Brings the position to flip 0 first, so the symmetries start from a common frame.
  TbTestPosition up = p.flip ? MapSquares(m, p, [](int s) { return s ^ 56; }) : p;
  up.flip = 0;
  std::vector<TbTestPosition> images;
  // Pawns have a direction, so just the left-right mirror keeps the position equivalent. Without
  // pawns the three bits of `sym` combine into eight images; sym 3 takes b1 (1) to g1 (6) and then
  // to g8 (62).
  const int count = pawns ? 2 : 8;
  for (int sym = 0; sym < count; ++sym) {
    TbTestPosition q = MapSquares(m, up, [sym](int s) {
      if (sym & 1) s ^= 7;
      if (sym & 2) s ^= 56;
      if (sym & 4) s = tb_transpose_square[s];
      return s;
    });
    // Mirroring can reverse the order within a kind: squares 8 and 9 become 15 and 14.
    SortMen(m, q);
    images.push_back(q);
  }
  return images;
}

// Turning twice restores the original: e2 (12) becomes e7 (52) and back, and the flip toggles each
// time.
TbTestPosition TurnTbBoard(const TbMaterial& m, const TbTestPosition& p) {
  TbTestPosition q = MapSquares(m, p, [](int s) { return s ^ 56; });
  q.flip ^= 1;
  return q;
}

bool AreSameTbPosition(const TbMaterial& m, const TbTestPosition& a, const TbTestPosition& b) {
  // Works on sorted copies, as men of one kind are interchangeable.
  TbTestPosition x = a, y = b;
  SortMen(m, x);
  SortMen(m, y);
  return AllSquares(m, x) == AllSquares(m, y) && x.ep == y.ep && x.flip == y.flip;
}

bool DecodeTbIndex(int entry, int side, uint64_t index, TbTestPosition* out) {
  const IndexShape shape = TbShapeOf(entry, side);
  // The en-passant region follows directly after the normal one.
  const uint64_t normal = ComputeTbNormalRegionSize(shape);
  if (index >= normal + ComputeTbEnPassantRegionSize(shape)) return false;
  using tb_scheme_detail::OtherRadix;
  int mover[5][3] = {}, other[5][3] = {};
  int sk = 0, ok = 0, ep = kTbNoEnPassant;
  const int mover_pawns = shape.mover_men[0], other_pawns = shape.other_men[0];
  int digit_count = 0;
  while (digit_count < 5 && shape.digit_kinds[digit_count] != kTbNoKind) ++digit_count;
  // Digits and placements have separate orders, so all ranks are read first and stored by kind,
  // and the squares are found afterwards.
  std::vector<int> kinds(shape.digit_kinds, shape.digit_kinds + digit_count);
  std::vector<int> places;
  for (int i = 0; i < digit_count; ++i) places.push_back(shape.place_kinds[i]);
  std::vector<std::vector<int>> ranks(5);
  bool taken[64] = {};
  auto mark = [&](int s) { taken[s] = true; };
  // The other side's pieces in placement order, each kind on the squares still free.
  auto place_other_pieces = [&] {
    for (int kind : places) {
      if (kind == 0) continue;
      for (int j = 0; j < shape.other_men[kind]; ++j) {
        other[kind][j] = NthAllowedSquare(ranks[kind][j], [&](int s) { return !taken[s]; });
      }
      // Marking waits until the whole kind is placed, as its ranks all count the same free
      // squares. On an empty board ranks {1, 4} mean squares 1 and 4; marking 1 at once would push
      // the second man to 5.
      for (int j = 0; j < shape.other_men[kind]; ++j) mark(other[kind][j]);
    }
  };
  if (index < normal) {
    uint64_t value = index;
    // What is left after these digits is the group number for DecodeGroup.
    for (int i = digit_count - 1; i >= 0; --i) {
      uint64_t radix = OtherRadix(shape, kinds[i], false);
      ranks[kinds[i]] = UnrankCombination(value % radix, shape.other_men[kinds[i]]);
      value /= radix;
    }
    bool other_group = shape.group == kTbOtherPawnGroup;
    if (!DecodeGroup(value, shape.group == kTbNoGroup ? 0 : shape.group_men, shape.group_kinds,
                     shape.group_types, other_group, other_group ? shape.other_men : shape.mover_men,
                     shape.pawns, shape.group_turn, &sk, &ok, other_group ? other : mover)) {
      return false;
    }
    mark(sk);
    mark(ok);
    for (int k = 0; k < 5; ++k) {
      for (int j = 0; j < shape.mover_men[k]; ++j) mark(mover[k][j]);
    }
    if (other_group) {
      for (int j = 0; j < other_pawns; ++j) mark(other[0][j]);
    } else if (other_pawns) {
      for (int j = 0; j < other_pawns; ++j) {
        // These pawns are ranked on ranks 2 to 7 around the mover's pawns alone, so they may land
        // on a king or piece. Such an index has no legal position.
        other[0][j] = NthAllowedSquare(ranks[0][j], [&](int s) {
          if (s < 8 || s > 55) return false;
          for (int i = 0; i < mover_pawns; ++i) {
            if (mover[0][i] == s) return false;
          }
          return true;
        });
      }
      for (int j = 0; j < other_pawns; ++j) mark(other[0][j]);
    }
    place_other_pieces();
  } else {
    // The lowest part names one of 14 captures: two directions with seven capturer files each.
    uint64_t value = (index - normal) / 14;
    int cap = static_cast<int>((index - normal) % 14);
    const bool up = shape.side == 0;
    // Values 0 to 6 capture towards the a-file from files b to h, and 7 to 13 towards the h-file
    // from files a to g. Going up, 0 puts the capturer on b5 (33) and the target on a6 (40).
    int w = (up ? 4 : 3) * 8 + (cap < 7 ? cap + 1 : cap - 7);
    ep = up ? (cap < 7 ? w + 7 : w + 9) : (cap < 7 ? w - 9 : w - 7);
    const int pawn = up ? ep - 8 : ep + 8, origin = up ? ep + 8 : ep - 8;
    std::vector<int> rest_ranks;
    if (mover_pawns > 1) {
      // Of the 48 pawn squares, the capturer, the captured pawn, the target and the origin are
      // excluded, which leaves 44.
      uint64_t radix = Choose(44, mover_pawns - 1);
      rest_ranks = UnrankCombination(value % radix, mover_pawns - 1);
      value /= radix;
    }
    for (int i = digit_count - 1; i >= 0; --i) {
      uint64_t radix = OtherRadix(shape, kinds[i], true);
      // One pawn of the other side is already fixed by the capture, so the digit covers one fewer.
      int n = kinds[i] == 0 ? other_pawns - 1 : shape.other_men[kinds[i]];
      ranks[kinds[i]] = UnrankCombination(value % radix, n);
      value /= radix;
    }
    if (!DecodeGroup(value, shape.ep_group_men, shape.ep_group_kinds, shape.ep_group_types, false,
                     shape.mover_men, true, 0, &sk, &ok, mover)) {
      return false;
    }
    mover[0][0] = w;
    for (int j = 1; j < mover_pawns; ++j) {
      mover[0][j] = NthAllowedSquare(rest_ranks[j - 1], [&](int s) {
        return s >= 8 && s <= 55 && s != w && s != pawn && s != ep && s != origin;
      });
    }
    other[0][0] = pawn;
    for (int j = 1; j < other_pawns; ++j) {
      // Needs the mover's pawns in place, because the ranks skip their squares.
      other[0][j] = NthAllowedSquare(ranks[0][j - 1], [&](int s) {
        if (s < 8 || s > 55 || s == pawn || s == ep || s == origin) return false;
        for (int i = 0; i < mover_pawns; ++i) {
          if (mover[0][i] == s) return false;
        }
        return true;
      });
    }
    mark(sk);
    mark(ok);
    // The target and origin have to stay empty, so they are marked like occupied squares.
    mark(ep);
    mark(origin);
    for (int k = 0; k < 5; ++k) {
      for (int j = 0; j < shape.mover_men[k]; ++j) mark(mover[k][j]);
    }
    for (int j = 0; j < other_pawns; ++j) mark(other[0][j]);
    place_other_pieces();
  }
  TbPieceList mover_list{}, other_list{};
  mover_list.king = sk;
  other_list.king = ok;
  for (int k = 0; k < 5; ++k) {
    for (int j = 0; j < 3; ++j) {
      Slots(mover_list, k)[j] = mover[k][j];
      Slots(other_list, k)[j] = other[k][j];
    }
  }
  *out = TbTestPosition{};
  out->ep = ep;
  const bool mover_first = shape.side == 0;
  out->first = mover_first ? mover_list : other_list;
  out->second = mover_first ? other_list : mover_list;
  // The lists trade places and the flip becomes 1, so the mover's pawns still go up and the
  // squares stay as decoded.
  if (shape.exchange_lists) {
    std::swap(out->first, out->second);
    out->flip = 1;
  }
  return true;
}

uint64_t FindLegalTbPositionAtOrBelow(int entry, int side, uint64_t index, TbTestPosition* out, int* strays) {
  const TbMaterial m = TbMaterialOf(entry);
  const IndexShape shape = TbShapeOf(entry, side);
  // This form visits `index` down to 0 without the unsigned counter going below zero.
  for (uint64_t i = index + 1; i-- > 0;) {
    TbTestPosition p;
    if (!DecodeTbIndex(entry, side, i, &p)) return kTbNoIndex;
    if (!IsLegalTbPosition(m, side, p)) continue;
    // With two possible capturers, a position can be decoded from two indices, one per capturer.
    // The round trip keeps the one the index function gives.
    if (ComputeReferenceTbIndex(shape, p.first, p.second, p.ep, p.flip) == i) {
      *out = p;
      return i;
    }
    // The counter is added to and not reset, so the caller sets its starting value.
    if (strays && CountTbEnPassantCapturers(m, side, p) != 2) ++*strays;
  }
  return kTbNoIndex;
}

std::string FormatTbFen(const TbMaterial& m, int side, const TbTestPosition& p) {
  constexpr int kCodes[5] = {kPawn, kKnight, kBishop, kRook, kQueen};
  BoardState board{};
  const bool first_white = p.flip == 0;
  for (int which = 0; which < 2; ++which) {
    const TbPieceList& l = which == 0 ? p.first : p.second;
    const int* counts = which == 0 ? m.first : m.second;
    // White men get positive codes and Black men negative ones; flip 1 makes the second list
    // White.
    const int sign = (which == 0) == first_white ? 1 : -1;
    board.board[l.king] = static_cast<int8_t>(sign * kKing);
    for (int k = 0; k < 5; ++k)
      for (int i = 0; i < counts[k]; ++i) board.board[Slots(l, k)[i]] = static_cast<int8_t>(sign * kCodes[k]);
  }
  PlyState state{};
  if (p.ep != kTbNoEnPassant) state.ep_square = static_cast<uint8_t>(p.ep);
  // Side 1 with flip 1 is White to move, by the same comparison as the sign.
  return FormatPositionText(board, state, (side == 0) == first_white);
}

std::string FormatTbPosition(const TbMaterial& m, const TbTestPosition& p) {
  std::ostringstream out;
  // Square 28 becomes "e4".
  auto name = [](int s) {
    return std::string{static_cast<char>('a' + (s & 7)), static_cast<char>('1' + (s >> 3))};
  };
  for (int side = 0; side < 2; ++side) {
    const TbPieceList& l = side == 0 ? p.first : p.second;
    const int* counts = side == 0 ? m.first : m.second;
    out << (side ? " / " : "") << "K" << name(l.king);
    for (int k = 0; k < 5; ++k) {
      for (int i = 0; i < counts[k]; ++i)
        out << " "
            << "PNBRQ"[k] << name(Slots(l, k)[i]);
    }
  }
  if (p.ep != kTbNoEnPassant) out << " ep " << name(p.ep);
  out << " flip " << p.flip;
  return out.str();
}
