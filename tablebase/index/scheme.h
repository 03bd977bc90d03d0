// The index scheme: one routine numbers the positions of any table side, driven by the
// side's shape. The reference entry runs it on a shape given at run time; each index
// function is the same routine inlined on its constant shape, so the compiler reduces it
// to straight-line code for its material.
//
// The steps: bring the board into its normal frame (the side to move's king on files a-d
// with pawns, in the triangle a1-d1-d4 without), number the two kings as a king pair,
// number the first group beside the other king, append the other side's men as digits;
// positions with an en-passant capture get a region of their own behind the others.
#pragma once

#include <cstdint>
#include <utility>

#include "core/types.h"
#include "tablebase/index/index.h"
#include "tablebase/index/shape.h"
#include "tablebase/index/tables.h"

// Any side's index by the scheme, on a shape given at run time.
uint64_t ComputeReferenceTbIndex(const IndexShape& shape, const TbPieceList& first, const TbPieceList& second,
                                 int ep_square, int colour_flip);

// Sizes of a side's index space: the normal region and the en-passant region (0 without
// pawns on both sides); every legal position's index lies below their sum. Need the
// enumeration tables built.
uint64_t ComputeTbNormalRegionSize(const IndexShape& shape);
uint64_t ComputeTbEnPassantRegionSize(const IndexShape& shape);
inline uint64_t ComputeTbIndexSpace(const IndexShape& shape) {
  return ComputeTbNormalRegionSize(shape) + ComputeTbEnPassantRegionSize(shape);
}

namespace tb_scheme_detail {

constexpr uint64_t Choose(int n, int k) {
  if (n < k || n < 0) return 0;
  uint64_t c = 1;
  for (int i = 0; i < k; ++i) c = c * static_cast<uint64_t>(n - i) / static_cast<uint64_t>(i + 1);
  return c;
}

// The digit of up to three men of one kind from their ranks: C(r1,1) + C(r2,2) + C(r3,3)
// over the ranks in increasing order.
[[gnu::always_inline]] inline uint64_t CombinationDigit(int (&r)[3], int n) {
  if (n >= 2 && r[0] > r[1]) std::swap(r[0], r[1]);
  if (n == 3) {
    if (r[1] > r[2]) std::swap(r[1], r[2]);
    if (r[0] > r[1]) std::swap(r[0], r[1]);
  }
  uint64_t d = static_cast<uint64_t>(r[0]);
  if (n >= 2) d += static_cast<uint64_t>(r[1]) * static_cast<uint64_t>(r[1] - 1) / 2;
  if (n == 3)
    d += static_cast<uint64_t>(r[2]) * static_cast<uint64_t>(r[2] - 1) * static_cast<uint64_t>(r[2] - 2) / 6;
  return d;
}

[[gnu::always_inline]] inline const int32_t* KindSquares(const TbPieceList& list, int kind) {
  switch (kind) {
    case kTbPawns: return list.pawns;
    case kTbKnights: return list.knights;
    case kTbBishops: return list.bishops;
    case kTbRooks: return list.rooks;
    default: return list.queens;
  }
}

[[gnu::always_inline]] inline const int32_t* GroupOffsetsOf(bool pawn_pairs, int men, const int8_t (&t)[3]) {
  if (men == 1) return (pawn_pairs ? tb_group1_offsets_pawn : tb_group1_offsets_pawnless)[t[0]];
  if (men == 2) return (pawn_pairs ? tb_group2_offsets_pawn : tb_group2_offsets_pawnless)[t[0]][t[1]];
  return (pawn_pairs ? tb_group3_offsets_pawn : tb_group3_offsets_pawnless)[t[0]][t[1]][t[2]];
}

[[gnu::always_inline]] inline int64_t GroupTotalOf(bool pawn_pairs, int men, const int8_t (&t)[3]) {
  if (men == 1) return (pawn_pairs ? tb_group1_totals_pawn : tb_group1_totals_pawnless)[t[0]];
  if (men == 2) return (pawn_pairs ? tb_group2_totals_pawn : tb_group2_totals_pawnless)[t[0]][t[1]];
  return (pawn_pairs ? tb_group3_totals_pawn : tb_group3_totals_pawnless)[t[0]][t[1]][t[2]];
}

constexpr int MoverPieces(const IndexShape& s) {
  return s.mover_men[kTbKnights] + s.mover_men[kTbBishops] + s.mover_men[kTbRooks] + s.mover_men[kTbQueens];
}

// Men of the other side placed before `kind` (pieces only).
constexpr int PlacedBefore(const IndexShape& s, int kind) {
  int placed = 0;
  for (int i = 0; i < kTbKinds && s.place_kinds[i] != kind; ++i) {
    if (s.place_kinds[i] != kTbPawns) placed += s.other_men[s.place_kinds[i]];
  }
  return placed;
}

// Radix of the other side's digit of `kind`, in the normal or the en-passant region.
constexpr uint64_t OtherRadix(const IndexShape& s, int kind, bool ep) {
  int mover_pawns = s.mover_men[kTbPawns], other_pawns = s.other_men[kTbPawns];
  if (kind == kTbPawns)
    return ep ? Choose(45 - mover_pawns, other_pawns - 1) : Choose(48 - mover_pawns, other_pawns);
  int excluded = 2 + MoverPieces(s) + mover_pawns + other_pawns + (ep ? 2 : 0) + PlacedBefore(s, kind);
  return Choose(64 - excluded, s.other_men[kind]);
}

// The normal region: the group's total (or the king pairs) times the other side's radices.
[[gnu::always_inline]] inline uint64_t NormalRegionSize(const IndexShape& s) {
  uint64_t size = s.group == kTbNoGroup
                      ? static_cast<uint64_t>(s.pawns ? kTbPawnKingPairs : kTbPawnlessKingPairs)
                      : static_cast<uint64_t>(GroupTotalOf(s.pawns, s.group_men, s.group_types));
#pragma GCC unroll 5
  for (int i = 0; i < kTbKinds; ++i) {
    if (s.digit_kinds[i] == kTbNoKind) break;
    size *= OtherRadix(s, s.digit_kinds[i], false);
  }
  return size;
}

// The position in the normal frame: kings, each kind's squares, and the en-passant square
// when one is looked at.
struct FramedPosition {
  int s_king, o_king, ep;
  int mover[kTbKinds][3];
  int other[kTbKinds][3];
};

[[gnu::always_inline]] inline int CountBelow(const int* squares, int n, int s) {
  int c = 0;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    if (i >= n) break;
    c += squares[i] < s;
  }
  return c;
}

// Squares below `s` that the other side's pieces of `kind` may not use: both kings, the
// side to move's pieces, every pawn, and the other side's pieces placed earlier.
[[gnu::always_inline]] inline int ExcludedBelow(const IndexShape& shape, const FramedPosition& p, int kind,
                                                int s) {
  int c = (p.s_king < s) + (p.o_king < s);
#pragma GCC unroll 5
  for (int k = kTbKnights; k <= kTbQueens; ++k) c += CountBelow(p.mover[k], shape.mover_men[k], s);
  c += CountBelow(p.mover[kTbPawns], shape.mover_men[kTbPawns], s);
  c += CountBelow(p.other[kTbPawns], shape.other_men[kTbPawns], s);
#pragma GCC unroll 5
  for (int i = 0; i < kTbKinds; ++i) {
    int k = shape.place_kinds[i];
    if (k == kind) break;
    if (k != kTbPawns) c += CountBelow(p.other[k], shape.other_men[k], s);
  }
  return c;
}

// The first group's number: its offset at the king pair plus its digits; squares turned
// by `turn`. kTbNoIndex when a man stands where its type may not.
[[gnu::always_inline]] inline uint64_t GroupNumber(const int (*men)[3], const int8_t* men_counts,
                                                   const int8_t (&kinds)[3], const int8_t (&types)[3],
                                                   int group_men, bool pawn_pairs, int kk, int sk, int ok,
                                                   int turn, bool other_pawns) {
  uint64_t digits = 0;
#pragma GCC unroll 3
  for (int i = 0; i < 3; ++i) {
    int kind = kinds[i];
    if (kind == kTbNoKind) break;
    int type = other_pawns ? kTbOtherPawn : kind + 1;
    int n = men_counts[kind];
    const auto& map = tb_placement_maps[type][ok];
    bool king_open = map[sk] != kTbNoPlacement;
    int ranks[3] = {0, 0, 0};
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
      if (j >= n) break;
      int s = men[kind][j] ^ turn;
      int m = map[s];
      if (m == kTbNoPlacement) return kTbNoIndex;
      ranks[j] = m - (king_open && sk < s);
    }
    int open = tb_placement_counts[type][ok] - king_open;
    digits = digits * Choose(open, n) + CombinationDigit(ranks, n);
  }
  return static_cast<uint64_t>(GroupOffsetsOf(pawn_pairs, group_men, types)[kk]) + digits;
}

[[gnu::always_inline]] inline uint64_t NormalIndex(const IndexShape& shape, const FramedPosition& p) {
  const int turn = shape.group_turn;
  const int sk = p.s_king ^ turn, ok = p.o_king ^ turn;
  const int kk = (shape.pawns ? king_pair_index_pawn : king_pair_index_pawnless)[sk][ok];
  if (kk == kTbNoKingPair) return kTbNoIndex;
  uint64_t value = static_cast<uint64_t>(kk);
  if (shape.group != kTbNoGroup) {
    bool other_pawns = shape.group == kTbOtherPawnGroup;
    value = GroupNumber(other_pawns ? p.other : p.mover, other_pawns ? shape.other_men : shape.mover_men,
                        shape.group_kinds, shape.group_types, shape.group_men, shape.pawns, kk, sk, ok, turn,
                        other_pawns);
    if (value == kTbNoIndex) return kTbNoIndex;
  }
  const int mover_pawns = shape.mover_men[kTbPawns];
#pragma GCC unroll 5
  for (int i = 0; i < kTbKinds; ++i) {
    int kind = shape.digit_kinds[i];
    if (kind == kTbNoKind) break;
    int n = shape.other_men[kind];
    int ranks[3] = {0, 0, 0};
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
      if (j >= n) break;
      int s = p.other[kind][j];
      if (kind == kTbPawns) {
        if (static_cast<unsigned>(s - 8) >= 48) return kTbNoIndex;
        ranks[j] = s - 8 - CountBelow(p.mover[kTbPawns], mover_pawns, s);
      } else {
        ranks[j] = s - ExcludedBelow(shape, p, kind, s);
      }
    }
    value = value * OtherRadix(shape, kind, false) + CombinationDigit(ranks, n);
  }
  return value;
}

// Copies the n squares but one occurrence of `square` into `rest`; false when `square`
// is not among them.
[[gnu::always_inline]] inline bool SplitOutSquare(const int* squares, int n, int square, int (&rest)[3]) {
  bool found = false;
  int kept = 0;
#pragma GCC unroll 3
  for (int j = 0; j < 3; ++j) {
    if (j >= n) break;
    if (squares[j] == square && !found) {
      found = true;
    } else if (kept < 2) {
      rest[kept++] = squares[j];
    }
  }
  return found;
}

// The en-passant region: the capturer `w` (toward file a: cap 0-6, toward file h: 7-13),
// the captured pawn on `pawn`, the en-passant square and the origin square.
[[gnu::always_inline]] inline uint64_t EnPassantIndex(const IndexShape& shape, const FramedPosition& p, int w,
                                                      int cap) {
  const int e = p.ep;
  const int pawn = shape.side == 0 ? e - 8 : e + 8;
  const int origin = shape.side == 0 ? e + 8 : e - 8;
  const int kk = king_pair_index_pawn[p.s_king][p.o_king];
  if (kk == kTbNoKingPair) return kTbNoIndex;
  uint64_t value = static_cast<uint64_t>(kk);
  if (shape.ep_group_men > 0) {
    value = GroupNumber(p.mover, shape.mover_men, shape.ep_group_kinds, shape.ep_group_types,
                        shape.ep_group_men, true, kk, p.s_king, p.o_king, 0, false);
    if (value == kTbNoIndex) return kTbNoIndex;
  }
  const int mover_pawns = shape.mover_men[kTbPawns], other_pawns = shape.other_men[kTbPawns];
  // The other side's pawns without the captured one.
  int rest[3] = {0, 0, 0};
  if (!SplitOutSquare(p.other[kTbPawns], other_pawns, pawn, rest)) return kTbNoIndex;
  const int fixed[4] = {w, pawn, e, origin};
#pragma GCC unroll 5
  for (int i = 0; i < kTbKinds; ++i) {
    int kind = shape.digit_kinds[i];
    if (kind == kTbNoKind) break;
    int ranks[3] = {0, 0, 0};
    int n;
    if (kind == kTbPawns) {
      n = other_pawns - 1;
#pragma GCC unroll 2
      for (int j = 0; j < 2; ++j) {
        if (j >= n) break;
        int s = rest[j];
        if (static_cast<unsigned>(s - 8) >= 48) return kTbNoIndex;
        ranks[j] =
            s - 8 - CountBelow(p.mover[kTbPawns], mover_pawns, s) - (pawn < s) - (e < s) - (origin < s);
      }
    } else {
      n = shape.other_men[kind];
#pragma GCC unroll 3
      for (int j = 0; j < 3; ++j) {
        if (j >= n) break;
        int s = p.other[kind][j];
        ranks[j] = s - ExcludedBelow(shape, p, kind, s) - (e < s) - (origin < s);
      }
    }
    value = value * OtherRadix(shape, kind, true) + CombinationDigit(ranks, n);
  }
  // The side to move's other pawns.
  if (mover_pawns > 1) {
    int others[3] = {0, 0, 0}, ranks[3] = {0, 0, 0};
    SplitOutSquare(p.mover[kTbPawns], mover_pawns, w, others);
#pragma GCC unroll 2
    for (int j = 0; j < 2; ++j) {
      if (j >= mover_pawns - 1) break;
      int s = others[j];
      if (static_cast<unsigned>(s - 8) >= 48) return kTbNoIndex;
      ranks[j] = s - 8 - CountBelow(fixed, 4, s);
    }
    value = value * Choose(44, mover_pawns - 1) + CombinationDigit(ranks, mover_pawns - 1);
  }
  return NormalRegionSize(shape) + value * 14 + static_cast<uint64_t>(cap);
}

// The capturer for the en-passant square: of the two squares diagonally behind it, the
// lower one that holds a pawn of the side to move. Answers its square and sets `cap`,
// or -1.
[[gnu::always_inline]] inline int FindEnPassantCapturer(const IndexShape& shape, const FramedPosition& p,
                                                        int& cap) {
  const int e = p.ep;
  const int mover_pawns = shape.mover_men[kTbPawns];
  // Side 0 captures upward from e - 9 (toward file h) or e - 7 (toward file a); side 1
  // downward from e + 7 (toward file h) or e + 9 (toward file a).
  const int toward_h = shape.side == 0 ? e - 9 : e + 7;
  const int toward_a = shape.side == 0 ? e - 7 : e + 9;
  bool at_h = false, at_a = false;
#pragma GCC unroll 3
  for (int j = 0; j < 3; ++j) {
    if (j >= mover_pawns) break;
    at_h |= p.mover[kTbPawns][j] == toward_h;
    at_a |= p.mover[kTbPawns][j] == toward_a;
  }
  if (at_h && FileOf(toward_h) != 7) {
    cap = FileOf(toward_h) + 7;
    return toward_h;
  }
  if (at_a && FileOf(toward_a) != 0) {
    cap = FileOf(toward_a) - 1;
    return toward_a;
  }
  return -1;
}

[[gnu::always_inline]] inline uint64_t ComputeTbIndexByShape(const IndexShape& shape,
                                                             const TbPieceList& first_list,
                                                             const TbPieceList& second_list, int ep_square,
                                                             int colour_flip) {
  const TbPieceList& first = shape.exchange_lists ? second_list : first_list;
  const TbPieceList& second = shape.exchange_lists ? first_list : second_list;
  const int flip = (colour_flip ^ (shape.exchange_lists ? 1 : 0)) & 1;
  const TbPieceList& mover = shape.side == 0 ? first : second;
  const TbPieceList& other = shape.side == 0 ? second : first;

  FramedPosition p;
  p.s_king = mover.king;
  p.o_king = other.king;
  int all = p.s_king | p.o_king;
#pragma GCC unroll 5
  for (int k = 0; k < kTbKinds; ++k) {
    const int32_t* m = KindSquares(mover, k);
    const int32_t* o = KindSquares(other, k);
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
      if (j >= shape.mover_men[k]) break;
      all |= p.mover[k][j] = m[j];
    }
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
      if (j >= shape.other_men[k]) break;
      all |= p.other[k][j] = o[j];
    }
  }
  if (all & ~63) return kTbNoIndex;

  // The frame: with pawns a left-right mirror (and the colour flip); without, a
  // quadrant turn and, unless the kings already lie right, the diagonal mirror.
  int xor_value, transpose = 0;
  if (shape.pawns) {
    xor_value = tb_file_mirror_xor[p.s_king] ^ tb_colour_flip_xor[flip];
  } else {
    xor_value = tb_quadrant_xor[p.s_king];
    int sk = p.s_king ^ xor_value, ok = p.o_king ^ xor_value;
    transpose = !(tb_lower_triangle[sk] && (tb_off_diagonal[sk] || tb_file_at_least_rank[ok]));
  }
  auto frame = [&](int s) {
    s ^= xor_value;
    return transpose ? tb_transpose_square[s] : s;
  };
  p.s_king = frame(p.s_king);
  p.o_king = frame(p.o_king);
#pragma GCC unroll 5
  for (int k = 0; k < kTbKinds; ++k) {
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
      if (j >= shape.mover_men[k]) break;
      p.mover[k][j] = frame(p.mover[k][j]);
    }
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
      if (j >= shape.other_men[k]) break;
      p.other[k][j] = frame(p.other[k][j]);
    }
  }

  if (shape.en_passant && static_cast<unsigned>(ep_square) < 64) {
    p.ep = ep_square ^ xor_value;
    // Only a square behind a double step can be one: rank 6 when the side to move
    // moves up the frame, rank 3 when it moves down.
    if (RankOf(p.ep) == (shape.side == 0 ? 5 : 2)) {
      int cap = 0;
      int w = FindEnPassantCapturer(shape, p, cap);
      if (w >= 0) return EnPassantIndex(shape, p, w, cap);
    }
  }
  return NormalIndex(shape, p);
}

}  // namespace tb_scheme_detail

// An index function: the scheme on one constant shape.
template <IndexShape kShape>
[[gnu::always_inline]] inline uint64_t ComputeShapedTbIndex(const TbPieceList& first,
                                                            const TbPieceList& second, int ep_square,
                                                            int colour_flip) {
  return tb_scheme_detail::ComputeTbIndexByShape(kShape, first, second, ep_square, colour_flip);
}
