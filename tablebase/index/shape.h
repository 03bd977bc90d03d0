// The shape of one index function: which men the side to move and the other side hold,
// which of them form the first group, and the order in which the other men become
// digits. Derived from the signature and the side by the scheme's rules at compile time;
// every index function is the one scheme routine run on its shape.
#pragma once

#include <cstdint>

// Kinds of men, in the slot order of a piece list.
enum TbManKind : int { kTbPawns = 0, kTbKnights, kTbBishops, kTbRooks, kTbQueens, kTbKinds };
inline constexpr int8_t kTbNoKind = -1;

// Where the first group comes from.
enum TbGroupSource : int8_t {
  kTbNoGroup = 0,         // the king pair alone
  kTbMoverGroup = 1,      // every man of the side to move
  kTbOtherPawnGroup = 2,  // the other side's pawns (the side to move has none)
};

struct IndexShape {
  int8_t side = 0;                  // 0: the side named first moves; 1: the second
  bool exchange_lists = false;      // answer as side 0 with the lists exchanged and the colour flip inverted
  bool pawns = false;               // a pawn on either side: pawn king pairs and the left-right frame
  bool en_passant = false;          // pawns on both sides: an en-passant region follows the normal one
  int8_t mover_men[kTbKinds] = {};  // counts by kind, side to move
  int8_t other_men[kTbKinds] = {};  // counts by kind, other side
  int8_t group = kTbNoGroup;
  int8_t group_turn = 0;  // 56 when the group is numbered with the board upside down
  // Kinds of the group in digit order (the kind with two or three men first, then
  // descending), and the group's placement types in descending order.
  int8_t group_kinds[3] = {kTbNoKind, kTbNoKind, kTbNoKind};
  int8_t group_types[3] = {0, 0, 0};
  int8_t group_men = 0;
  // The other side's kinds outside the group in digit order, and in placement order.
  int8_t digit_kinds[kTbKinds] = {kTbNoKind, kTbNoKind, kTbNoKind, kTbNoKind, kTbNoKind};
  int8_t place_kinds[kTbKinds] = {kTbNoKind, kTbNoKind, kTbNoKind, kTbNoKind, kTbNoKind};
  // The side to move's pieces as the group of the en-passant region: kinds in digit
  // order, placement types descending.
  int8_t ep_group_kinds[3] = {kTbNoKind, kTbNoKind, kTbNoKind};
  int8_t ep_group_types[3] = {0, 0, 0};
  int8_t ep_group_men = 0;
};

namespace tb_shape_detail {

constexpr int KindOfLetter(char c) {
  switch (c) {
    case 'n': return kTbKnights;
    case 'b': return kTbBishops;
    case 'r': return kTbRooks;
    case 'q': return kTbQueens;
    default: return kTbPawns;
  }
}

// Counts one side's men, from after a "k" up to the next "k" or the end.
constexpr const char* CountSide(const char* text, int8_t (&men)[kTbKinds]) {
  for (; *text && *text != 'k'; ++text) ++men[KindOfLetter(*text)];
  return text;
}

// Kinds of a group of the side to move in digit order and their types in descending
// order; pawns of the side to move are type 1, pieces types 2-5.
constexpr void OrderGroup(const int8_t (&men)[kTbKinds], bool with_pawns, int8_t (&kinds)[3],
                          int8_t (&types)[3], int8_t& count) {
  int n = 0;
  for (int k = kTbQueens; k >= kTbPawns; --k) {
    if (men[k] >= 2 && (with_pawns || k != kTbPawns)) kinds[n++] = static_cast<int8_t>(k);
  }
  for (int k = kTbQueens; k >= kTbPawns; --k) {
    if (men[k] == 1 && (with_pawns || k != kTbPawns)) kinds[n++] = static_cast<int8_t>(k);
  }
  int t = 0;
  for (int k = kTbQueens; k >= kTbPawns; --k) {
    if (!with_pawns && k == kTbPawns) continue;
    for (int i = 0; i < men[k]; ++i) types[t++] = static_cast<int8_t>(k + 1);
  }
  count = static_cast<int8_t>(t);
}

}  // namespace tb_shape_detail

inline constexpr int kTbFirstSixManEntry = 146;
inline constexpr int kTbFirstThreeAgainstThreeWithPawns = 201;
inline constexpr int kTbLastThreeAgainstThreeWithPawns = 265;

// The shape of catalogue entry `entry`'s index function for `side` (0 or 1).
constexpr IndexShape DeriveIndexShape(const char* signature, int side, int entry) {
  using namespace tb_shape_detail;
  IndexShape s;
  int8_t first[kTbKinds] = {}, second[kTbKinds] = {};
  const char* rest = CountSide(signature + 1, first);
  CountSide(rest + 1, second);
  bool same_men = true;
  for (int k = 0; k < kTbKinds; ++k) same_men &= first[k] == second[k];
  s.pawns = first[kTbPawns] + second[kTbPawns] > 0;
  s.en_passant = first[kTbPawns] > 0 && second[kTbPawns] > 0;
  // A six-man table with the same men on both sides and pawns stores side 0 only; its
  // side 1 is answered through side 0.
  if (side == 1 && entry >= kTbFirstSixManEntry && same_men && s.pawns) {
    s.exchange_lists = true;
    side = 0;
  }
  s.side = static_cast<int8_t>(side);
  const int8_t(&mover)[kTbKinds] = side == 0 ? first : second;
  const int8_t(&other)[kTbKinds] = side == 0 ? second : first;
  int mover_total = 0;
  for (int k = 0; k < kTbKinds; ++k) {
    s.mover_men[k] = mover[k];
    s.other_men[k] = other[k];
    mover_total += mover[k];
  }

  bool other_pawns_in_group = false;
  if (mover_total > 0) {
    s.group = kTbMoverGroup;
    OrderGroup(mover, true, s.group_kinds, s.group_types, s.group_men);
  } else if (side == 1 && other[kTbPawns] > 0) {
    s.group = kTbOtherPawnGroup;
    other_pawns_in_group = true;
    s.group_kinds[0] = kTbPawns;
    s.group_men = other[kTbPawns];
    for (int i = 0; i < s.group_men; ++i) s.group_types[i] = 0;
  }
  bool group_has_pawns = other_pawns_in_group || (s.group == kTbMoverGroup && mover[kTbPawns] > 0);
  s.group_turn = side == 1 && group_has_pawns ? 56 : 0;
  if (s.en_passant) OrderGroup(mover, false, s.ep_group_kinds, s.ep_group_types, s.ep_group_men);

  // The other side's digits: queens first, or pawns first in the three-against-three
  // tables with pawns. Without pawns, single men are placed before pairs and triples.
  bool pawns_first =
      entry >= kTbFirstThreeAgainstThreeWithPawns && entry <= kTbLastThreeAgainstThreeWithPawns;
  int n = 0;
  for (int i = 0; i < kTbKinds; ++i) {
    int k = pawns_first ? i : kTbQueens - i;
    if (other[k] == 0 || (k == kTbPawns && other_pawns_in_group)) continue;
    s.digit_kinds[n++] = static_cast<int8_t>(k);
  }
  int p = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < n; ++i) {
      bool single = other[s.digit_kinds[i]] == 1;
      if (s.pawns ? pass == 0 : single == (pass == 0)) s.place_kinds[p++] = s.digit_kinds[i];
    }
  }
  return s;
}
