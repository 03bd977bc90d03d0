/*
 * Keeps the current evaluation weights as plain mutable variables and lets them be replaced at run
 * time by slot number. One row table ties a slot to its variable, label and shape, and is spread
 * at start-up into three arrays that share the slot as index. A change goes through
 * StoreEvaluationTerm, which checks slot and count, writes through the slot's pointer, and then
 * brings what depends on the weights into line: Black's mirrored tables, the material total of the
 * current board and the cached pawn scores. Square tables exist in two orders, as drawn (a8 first)
 * and by square (a1 = 0), and s ^ 56 turns one into the other.
 */
#include "search/eval/terms.h"

#include <cstring>

#include "core/bits.h"
#include "core/context.h"
#include "search/hash.h"

namespace {

// Square tables are written as a board is drawn (rank 8 first) and stored by square.
constexpr SquareTable FromBoardLayout(const SquareTable& rows) {
  // The empty braces are needed in a constexpr function before C++20, which may not declare an
  // uninitialised local.
  SquareTable t{};
  // XOR with 56 flips the three rank bits and leaves the file alone, so it is its own inverse.
  // Square c7 is 50, and 50 ^ 56 = 10, the third entry of the second drawn row.
  for (int s = 0; s < 64; s++) t[s] = rows[s ^ 56];
  return t;
}

// clang-format off
// Default square tables as a board is drawn: rank 8 first, files a to h.
constexpr SquareTable kPawnSquareTableRows = {
      0,   0,   0,   0,   0,   0,   0,   0,
     10,  10,  10,  12,  12,  10,  10,  10,
      4,   4,   4,  10,  10,   4,   4,   4,
      2,   2,   2,   8,   8,   2,   2,   2,
      0,   0,   0,   6,   6,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,  -4,  -4,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
};

// The top and bottom rows differ (-32 on a8, -8 on a1), so the table is not symmetric by rank.
// Reading it with a Black square and no mirroring would give the wrong value.
constexpr SquareTable kKnightSquareTableRows = {
    -32, -16,  -8,  -8,  -8,  -8, -16, -32,
    -24, -24,   4,   4,   4,   4, -24, -24,
     -8,   2,   6,   6,   6,   6,   2,  -8,
     -8,   2,   6,   6,   6,   6,   2,  -8,
     -8,   2,   4,   4,   4,   4,   2,  -8,
     -8,   2,   2,   2,   2,   2,   2,  -8,
     -8,  -8,   0,   0,   0,   0,  -8,  -8,
     -8,  -8,  -8,  -8,  -8,  -8,  -8,  -8,
};

// Only files c to f on ranks 5 to 7, and d4 and e4, score. A zero elsewhere means the square adds
// nothing, whatever the caller has found out about the knight.
constexpr SquareTable kOutpostTableRows = {
      0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,  12,  20,  20,  12,   0,   0,
      0,   0,  24,  30,  30,  24,   0,   0,
      0,   0,  24,  30,  30,  24,   0,   0,
      0,   0,   0,  12,  12,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
};

// White's home squares c1 and f1 cost 8 while the long-diagonal squares b2 and g2 earn 2, so
// developing a bishop there gains 10 from this table alone.
constexpr SquareTable kBishopSquareTableRows = {
    -16, -16,   0,   0,   0,   0, -16, -16,
    -16,   2,   4,   4,   4,   4,   2, -16,
     -4,   2,   6,   6,   6,   6,   2,  -4,
     -4,   2,   6,   6,   6,   6,   2,  -4,
     -4,   2,   4,   4,   4,   4,   2,  -4,
     -4,   2,   2,   2,   2,   2,   2,  -4,
    -16,   2,   0,   0,   0,   0,   2, -16,
    -16, -16,  -8,  -8,  -8,  -8, -16, -16,
};

// The value depends on the file alone, so White's and Black's defaults are identical. That holds
// only until the slot is set to something uneven by rank, so code must still pick the table of the
// right colour.
constexpr SquareTable kRookSquareTableRows = {
     -3,  -3,   1,   3,   3,   1,  -3,  -3,
     -3,  -3,   1,   3,   3,   1,  -3,  -3,
     -3,  -3,   1,   3,   3,   1,  -3,  -3,
     -3,  -3,   1,   3,   3,   1,  -3,  -3,
     -3,  -3,   1,   3,   3,   1,  -3,  -3,
     -3,  -3,   1,   3,   3,   1,  -3,  -3,
     -3,  -3,   1,   3,   3,   1,  -3,  -3,
     -3,  -3,   1,   3,   3,   1,  -3,  -3,
};

constexpr SquareTable kQueenSquareTableRows = {
      0,   0,   0,   0,   0,   0,   0,   0,
    -15,   0,   4,   5,   5,   4,   0, -15,
      0,   2,   4,  10,  10,   4,   2,   0,
      0,   2,  10,  12,  12,  10,   2,   0,
    -10,   2,  10,  12,  12,  10,   2, -10,
    -10, -10,   4,  10,  10,   4, -10, -10,
    -10,   2,   8,   8,   8,   8,   2, -10,
    -10,  -8,   0,   0,   0,   0,  -8, -10,
};

// These are small counts rather than scores, and they grow as the king leaves shelter: 0 on b1 and
// g1, 3 on d1 and e1, 8 anywhere on the eighth rank. The sign is therefore the reverse of the
// other square tables, where larger is better.
constexpr SquareTable kKingDefectsTableRows = {
      8,   8,   8,   8,   8,   8,   8,   8,
      7,   7,   7,   7,   7,   7,   7,   7,
      6,   6,   6,   6,   6,   6,   6,   6,
      5,   5,   5,   5,   5,   5,   5,   5,
      4,   4,   4,   4,   4,   4,   4,   4,
      3,   3,   3,   3,   3,   3,   3,   3,
      1,   1,   2,   3,   3,   2,   1,   1,
      1,   0,   2,   3,   3,   2,   0,   1,
};

// The values peak at 30 on d5, e5, d6 and e6 and are symmetric by file, so neither wing is
// preferred.
constexpr SquareTable kKingSquareTableNormalRows = {
    -20, -10, -10, -10, -10, -10, -10, -20,
    -10,  10,  20,  20,  20,  20,  10, -10,
    -10,  10,  20,  30,  30,  20,  10, -10,
    -10,  10,  20,  30,  30,  20,  10, -10,
    -10,  10,  20,  20,  20,  20,  10, -10,
    -10,  10,  10,  10,  10,  10,  10, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -20, -10, -10, -10, -10, -10, -10, -20,
};

// Files a to c cost 30, 20 and 10 on every rank, which draws the king towards the other wing. The
// best squares are f5, g5, f6 and g6 with 30.
constexpr SquareTable kKingSquareTableKsideRows = {
    -30, -20, -10, -10, -10, -10, -10, -10,
    -30, -20, -10,  10,  20,  20,  20,  20,
    -30, -20, -10,  10,  20,  30,  30,  20,
    -30, -20, -10,  10,  20,  30,  30,  20,
    -30, -20, -10,  10,  20,  20,  20,  20,
    -30, -20, -10,  10,  10,  10,  10,  10,
    -30, -20, -10,   0,   0,   0,   0,   0,
    -30, -20, -10, -10, -10, -10, -10, -10,
};

// The exact file mirror of the kingside table: the value on a6 here is the value on h6 there. An
// edit to one default needs the same edit in the other to keep the wings equal.
constexpr SquareTable kKingSquareTableQsideRows = {
    -10, -10, -10, -10, -10, -10, -20, -30,
     20,  20,  20,  20,  10, -10, -20, -30,
     20,  30,  30,  20,  10, -10, -20, -30,
     20,  30,  30,  20,  10, -10, -20, -30,
     20,  20,  20,  20,  10, -10, -20, -30,
     10,  10,  10,  10,  10, -10, -20, -30,
      0,   0,   0,   0,   0, -10, -20, -30,
    -10, -10, -10, -10, -10, -10, -20, -30,
};
// clang-format on

}  // namespace

// clang-format off
int32_t blocked_pawn_scale = 100;
// These initialisers are the values in force until a slot is set. Signs matter: this one and some
// array entries below start negative, so a reader of a weight must not assume it is a bonus.
int32_t king_safety_asymmetry = -20;
int32_t king_safety_scale = 100;
int32_t king_tropism_scale = 100;
int32_t passed_pawn_scale = 100;
int32_t pawn_structure_scale = 100;
int32_t bad_trade_bonus = 120;
int32_t eight_pawns_penalty = 10;
int32_t center_pawn_blocked = 6;
int32_t center_pawn_unmoved = 16;
int32_t pawn_duo = 2;
int32_t protected_passer_wins = 50;
int32_t pawn_weak_one_blocking = 12;
int32_t pawn_weak_two_blocking = 20;
int32_t pawn_can_promote = 525;
int32_t won_kp_ending = 150;
int32_t split_passer_bonus = 50;
int32_t connected_passers_on_6th = 100;
// For the arrays labelled [rank], the index runs from 0 to 7 from the pawn owner's side. Entries 0
// and 7 are zero because a pawn can stand on neither its first nor its last rank. Here the early
// entries are negative, so such pawns cost 6 on indexes 1 and 2 before they begin to earn at index
// 4.
int32_t connected_passer[8] = {0, -6, -6, 0, 10, 48, 72, 0};
int32_t hidden_passer[8] = {0, 0, 0, 0, 0, 16, 24, 0};
int32_t passed_pawn[8] = {0, 12, 20, 26, 32, 64, 96, 0};
int32_t blockaded_passer[8] = {0, 8, 12, 16, 30, 48, 64, 0};
int32_t isolated_pawn[9] = {0, 8, 12, 24, 36, 48, 60, 60, 60};
int32_t isolated_pawn_open_file[9] = {0, 4, 10, 16, 16, 16, 16, 16, 16};
// Seven entries give valid indexes 0 to 6. A count of 0 or 1 costs nothing, 2 costs 8, and the
// amount stops growing at 4.
int32_t doubled_pawn[7] = {0, 0, 8, 20, 40, 40, 40};
int32_t pawn_ram[9] = {0, 0, 6, 24, 40, 64, 80, 94, 96};
int32_t supported_passer[8] = {0, 0, 0, 0, 12, 60, 100, 0};
// The value falls from 72 at index 0 to 12 at index 23 and stays there. The flat tail covers
// larger material counts up to 127, so the index has to be kept within that range.
int32_t outside_passer[128] = {
    72, 64, 64, 64, 56, 56, 52, 52, 48, 48, 44, 44, 42, 42, 40, 40,
    36, 36, 30, 30, 24, 24, 24, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
};
// Same shape as the table above: 60 at index 0, falling to 10 from index 20 onwards.
int32_t pawn_majority[128] = {
    60, 40, 40, 40, 34, 32, 28, 28, 26, 26, 24, 24, 21, 21, 18, 18,
    15, 15, 12, 12, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
};
// Indexed by distance to the king, 0 to 7: full value up to 2, then 2 at distance 3, 1 at distance
// 4, and nothing beyond.
int32_t knight_king_tropism[8] = {3, 3, 3, 2, 1, 0, 0, 0};
int32_t fianchetto_bishop = 10;
int32_t bishop_mobility = 3;
int32_t bishop_over_knight_endgame = 30;
int32_t bishop_pawns_on_colour = 4;
int32_t bishop_trapped = 175;
// Nine entries, one for each pawn count from 0 to 8. The bonus is 30 up to six pawns, 12 with
// seven and nothing with all eight.
int32_t bishop_pair[9] = {30, 30, 30, 30, 30, 30, 30, 12, 0};
int32_t bishop_king_tropism[8] = {3, 3, 3, 2, 1, 0, 0, 0};
int32_t rook_on_7th = 30;
int32_t rook_absolute_7th = 20;
int32_t rook_connected_7th = 16;
int32_t rook_trapped = 30;
int32_t rook_limited_mobility = 20;
int32_t rook_behind_passer = 30;
int32_t rook_half_open_file[8] = {1, 1, 2, 3, 3, 2, 1, 1};
int32_t rook_open_file[8] = {3, 3, 4, 5, 5, 4, 3, 3};
int32_t rook_king_tropism[8] = {3, 3, 3, 2, 1, 0, 0, 0};
int32_t rook_file_tropism[8] = {4, 3, 1, 0, 0, 0, 0, 0};
int32_t queen_rook_on_7th = 10;
int32_t queen_king_tropism = 6;
int32_t queen_vs_two_rooks = 50;
int32_t queen_is_strong = 30;
int32_t queen_offside_tropism = 8;
int32_t queen_distance_tropism[8] = {4, 4, 4, 2, 1, 0, 0, 0};
int32_t queen_file_tropism[8] = {5, 5, 3, 0, 0, 0, 0, 0};
int32_t king_king_tropism = 15;
int32_t king_safety_mate_g2g7 = 3;
int32_t king_safety_trojan_horse = 600;
int32_t king_safety_open_file = 4;
int32_t king_safety_castle_opposite = 3;
// Few defects give a negative value, index 8 is the zero point, and the value rises to a ceiling
// of 180 at index 35. The repeated 180s let counts up to 127 be looked up without a separate cap
// at that ceiling.
int32_t king_tropism_by_defects[128] = {
    -25, -25, -20, -20, -15, -15, -10, -5, 0, 2, 5, 12, 15, 20, 30, 40,
    50, 60, 70, 80, 90, 100, 110, 120, 125, 125, 130, 130, 135, 135, 140, 145,
    150, 160, 170, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180,
    180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180,
    180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180,
    180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180,
    180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180,
    180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180,
};
int32_t king_safety_half_open_defects[4] = {0, 1, 8, 8};
int32_t king_safety_open_defects[4] = {0, 6, 8, 16};
// Rises steeply at first and is flat at 180 from index 24. Valid indexes are 0 to 63, half the
// range of the defects table above.
int32_t king_safety_indirect_temper[64] = {
    0, 4, 15, 24, 36, 42, 54, 72, 81, 90, 99, 108, 117, 126, 135, 144,
    148, 152, 156, 160, 164, 168, 172, 175, 180, 180, 180, 180, 180, 180, 180, 180,
    180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180,
    180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180,
};
// Never reaches zero: it starts at 16 and doubles to 32 at index 34, where it levels off.
int32_t king_safety_tropism_temper[64] = {
    16, 16, 16, 16, 17, 17, 18, 18, 19, 19, 20, 20, 21, 21, 22, 22,
    23, 23, 24, 24, 25, 25, 26, 26, 27, 27, 28, 28, 29, 29, 30, 30,
    31, 31, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32,
    32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32,
};
int32_t development_thematic = 6;
int32_t development_unmoved = 7;
int32_t development_blocked_center_pawn = 12;
int32_t development_losing_castle = 20;
int32_t development_not_castled = 10;
int32_t development_moved_queen_early = 20;
int32_t development_castle_bonus = 20;
// clang-format on

SquareTable pawn_square_table = FromBoardLayout(kPawnSquareTableRows);
// The initialisers are constant expressions, so these tables are filled before any run-time
// initialiser in the program executes. They hold White's values by square; the drawn rows stay
// untouched as the source of the defaults.
SquareTable knight_square_table = FromBoardLayout(kKnightSquareTableRows);
SquareTable outpost_table = FromBoardLayout(kOutpostTableRows);
SquareTable bishop_square_table = FromBoardLayout(kBishopSquareTableRows);
SquareTable rook_square_table = FromBoardLayout(kRookSquareTableRows);
SquareTable queen_square_table = FromBoardLayout(kQueenSquareTableRows);
SquareTable king_defects_table = FromBoardLayout(kKingDefectsTableRows);
SquareTable king_square_table_normal = FromBoardLayout(kKingSquareTableNormalRows);
SquareTable king_square_table_kside = FromBoardLayout(kKingSquareTableKsideRows);
SquareTable king_square_table_qside = FromBoardLayout(kKingSquareTableQsideRows);

// Black's copies start mirrored: read by square, a table written rank 8 first holds
// White's value of the rank-mirrored square.
SquareTable black_pawn_square_table = kPawnSquareTableRows;
SquareTable black_knight_square_table = kKnightSquareTableRows;
SquareTable black_outpost_table = kOutpostTableRows;
SquareTable black_bishop_square_table = kBishopSquareTableRows;
SquareTable black_rook_square_table = kRookSquareTableRows;
SquareTable black_queen_square_table = kQueenSquareTableRows;
// For example, Black's king on g8 is square 62, and entry 62 of the drawn rows is the g1 value, 0.
// White's king on g1 reads the same 0 from its own table.
SquareTable black_king_defects_table = kKingDefectsTableRows;
SquareTable black_king_square_table_normal = kKingSquareTableNormalRows;
SquareTable black_king_square_table_kside = kKingSquareTableKsideRows;
SquareTable black_king_square_table_qside = kKingSquareTableQsideRows;

namespace {

// One line of the parameter table. Rows may be listed in any order because the slot number decides
// where they land, but a slot used twice would keep just the later row, and changing a number
// changes which weight a stored setting reaches.
struct TermRow {
  // Used directly as an index into arrays of kTermSlots entries, so it must lie between 0 and 255.
  int slot;
  // Points at the live variable, or at its first element for arrays and square tables. The address
  // is constant although the value is not, which is what allows the row table to be constexpr.
  int32_t* value;  // null for a section header
  const char* name;
  // For an array this must equal the declared length. Nothing ties the two together, and
  // StoreEvaluationTerm writes as many values as this says, so a number that is too large would
  // overrun the array. Resizing a weight means changing its definition, its declaration and its
  // row together.
  int32_t kind;
};

// clang-format off
constexpr TermRow kTermRows[] = {
    {0, nullptr, "piece values--------------------", 0},
    {1, &pawn_value, "pawn value                      ", 0},
    {2, &knight_value, "knight value                    ", 0},
    {3, &bishop_value, "bishop value                    ", 0},
    {4, &rook_value, "rook value                      ", 0},
    {5, &queen_value, "queen value                     ", 0},
    {10, nullptr, "evaluation scale factors--------", 0},
    {11, &blocked_pawn_scale, "blocked pawn scale factor       ", 0},
    {12, &king_safety_asymmetry, "king safety asymmetry           ", 0},
    {13, &king_safety_scale, "king safety scale factor        ", 0},
    {14, &king_tropism_scale, "king safety tropism scale factor", 0},
    {15, &passed_pawn_scale, "passed pawn scoring scale factor", 0},
    {16, &pawn_structure_scale, "pawn scoring scale factor       ", 0},
    {17, &bad_trade_bonus, "bad trade bonus/penalty         ", 0},
    {20, nullptr, "pawn evaluation-----------------", 0},
    {21, &eight_pawns_penalty, "eight pawns penalty             ", 0},
    {22, &center_pawn_blocked, "center pawn blocked             ", 0},
    {23, &center_pawn_unmoved, "center pawn unmoved             ", 0},
    {24, &pawn_duo, "pawn duo                        ", 0},
    {25, &protected_passer_wins, "protected passed pawn wins      ", 0},
    {26, &pawn_weak_one_blocking, "pawn weak (one pawn blocking)   ", 0},
    {27, &pawn_weak_two_blocking, "pawn weak (two pawns blocking)  ", 0},
    {28, &pawn_can_promote, "pawn can promote                ", 0},
    {29, &won_kp_ending, "won kp ending                   ", 0},
    {30, &split_passer_bonus, "split passed pawn bonus         ", 0},
    {31, &connected_passers_on_6th, "pawn connected passers on 6th   ", 0},
    {32, pawn_square_table.data(), "pawn piece/square table         ", -64},
    {33, connected_passer, "connected passed pawn [rank]    ", 8},
    {34, hidden_passer, "hidden passed pawn [rank]       ", 8},
    {35, passed_pawn, "passed pawn [rank]              ", 8},
    {36, blockaded_passer, "blockading a passed pawn [rank] ", 8},
    {37, isolated_pawn, "isolated pawn [n]               ", 9},
    {38, isolated_pawn_open_file, "isolated pawn on open file [n]  ", 9},
    {39, doubled_pawn, "doubled pawn [n]                ", 7},
    {40, pawn_ram, "pawn ram [n]                    ", 9},
    {41, supported_passer, "supported passed pawn [rank]    ", 8},
    {42, outside_passer, "outside passed pawn [matrl]     ", 128},
    {43, pawn_majority, "pawn majority [matrl]           ", 128},
    {50, nullptr, "knight scoring------------------", 0},
    {51, knight_king_tropism, "king tropism [distance]         ", 8},
    {52, knight_square_table.data(), "knight piece/square table       ", -64},
    {53, outpost_table.data(), "outpost [square]                ", -64},
    {60, nullptr, "bishop scoring------------------", 0},
    {61, &fianchetto_bishop, "fianchettoed bishop value       ", 0},
    {62, &bishop_mobility, "bishop mobility                 ", 0},
    {63, &bishop_over_knight_endgame, "bishop over knight endgame      ", 0},
    {64, &bishop_pawns_on_colour, "bishop plus pawns on color      ", 0},
    {65, &bishop_trapped, "bishop trapped                  ", 0},
    {66, bishop_pair, "bishop pair [npawns]            ", 9},
    {67, bishop_king_tropism, "king tropism [distance]         ", 8},
    {68, bishop_square_table.data(), "bishop piece/square table       ", -64},
    {70, nullptr, "rook scoring--------------------", 0},
    {71, &rook_on_7th, "rook on 7th                     ", 0},
    {72, &rook_absolute_7th, "rook absolute 7th               ", 0},
    {73, &rook_connected_7th, "rook connected 7th rank         ", 0},
    {74, &rook_trapped, "rook trapped                    ", 0},
    {75, &rook_limited_mobility, "rook limited mobility           ", 0},
    {76, &rook_behind_passer, "rook behind passed pawn         ", 0},
    {77, rook_half_open_file, "rook half open file             ", 8},
    {78, rook_open_file, "rook open file                  ", 8},
    {79, rook_king_tropism, "king tropism [distance]         ", 8},
    {80, rook_file_tropism, "king file tropism [distance]    ", 8},
    {81, rook_square_table.data(), "rook piece/square table         ", -64},
    {90, nullptr, "queen scoring-------------------", 0},
    {91, &queen_rook_on_7th, "queen rook on 7th rank          ", 0},
    {92, &queen_king_tropism, "queen king tropism              ", 0},
    {93, &queen_vs_two_rooks, "queen vs 2 rooks                ", 0},
    {94, &queen_is_strong, "queen is strong                 ", 0},
    {95, &queen_offside_tropism, "queen offside tropism           ", 0},
    {96, queen_distance_tropism, "king tropism [distance]         ", 8},
    {97, queen_file_tropism, "king file tropism [distance]    ", 8},
    {98, queen_square_table.data(), "queen piece/square table        ", -64},
    {100, nullptr, "king scoring--------------------", 0},
    {101, &king_king_tropism, "king king tropism (endgame)     ", 0},
    {102, &king_safety_mate_g2g7, "king safety mate g2g7           ", 0},
    {103, &king_safety_trojan_horse, "king safety trojan horse threat ", 0},
    {104, &king_safety_open_file, "king safety open file           ", 0},
    {105, &king_safety_castle_opposite, "king safety castle opposite     ", 0},
    {106, king_tropism_by_defects, "king tropism [defects]          ", 128},
    {107, king_defects_table.data(), "king defects (white - mirror B) ", -64},
    {108, king_square_table_normal.data(), "king piece/square normal        ", -64},
    {109, king_square_table_kside.data(), "king piece/square kside pawns   ", -64},
    {110, king_square_table_qside.data(), "king piece/square qside pawns   ", -64},
    {111, king_safety_half_open_defects, "king safety half-open file def  ", 4},
    {112, king_safety_open_defects, "king safety open file defects   ", 4},
    {113, king_safety_indirect_temper, "king safety indirect temper     ", 64},
    {114, king_safety_tropism_temper, "king safety tropism temper      ", 64},
    {120, nullptr, "development scoring-------------", 0},
    {121, &development_thematic, "development thematic            ", 0},
    {122, &development_unmoved, "development unmoved             ", 0},
    {123, &development_blocked_center_pawn, "development blocked center pawn ", 0},
    {124, &development_losing_castle, "development losing castle       ", 0},
    {125, &development_not_castled, "development not castled         ", 0},
    {126, &development_moved_queen_early, "development moved queen early   ", 0},
    {127, &development_castle_bonus, "development castle bonus        ", 0},
};
// clang-format on

constexpr std::array<int32_t*, kTermSlots> CollectValues() {
  // Value initialisation leaves slots without a row null, which TermValueCount relies on to report
  // them as having no value.
  std::array<int32_t*, kTermSlots> t{};
  for (const TermRow& row : kTermRows) t[row.slot] = row.value;
  return t;
}
constexpr std::array<const char*, kTermSlots> CollectNames() {
  // Unlisted slots stay null here as well, while section headers get a name. That is how a listing
  // can tell a header from an empty slot, since both have a null value pointer.
  std::array<const char*, kTermSlots> t{};
  for (const TermRow& row : kTermRows) t[row.slot] = row.name;
  return t;
}
constexpr std::array<int32_t, kTermSlots> CollectKinds() {
  // Headers and empty slots end up with kind 0, the same as a single value, so the kind means
  // nothing until the value pointer has been checked.
  std::array<int32_t, kTermSlots> t{};
  for (const TermRow& row : kTermRows) t[row.slot] = row.kind;
  return t;
}

// Pairs a White table, which is only read, with the Black copy that is overwritten from it.
struct MirroredTable {
  const SquareTable* white;
  SquareTable* black;
};
// A new square table that has a Black copy needs an entry here as well as a row above. Without it,
// setting the slot would change White's values and leave Black on the defaults.
const MirroredTable kMirroredTables[] = {
    {&pawn_square_table, &black_pawn_square_table},
    {&knight_square_table, &black_knight_square_table},
    {&outpost_table, &black_outpost_table},
    {&bishop_square_table, &black_bishop_square_table},
    {&rook_square_table, &black_rook_square_table},
    {&queen_square_table, &black_queen_square_table},
    {&king_defects_table, &black_king_defects_table},
    {&king_square_table_normal, &black_king_square_table_normal},
    {&king_square_table_kside, &black_king_square_table_kside},
    {&king_square_table_qside, &black_king_square_table_qside},
};

}  // namespace

// The pointers lead to variables that live as long as the program, so a weight changed directly is
// seen here at once. All three arrays must be read with the same slot.
std::array<int32_t*, kTermSlots> eval_term_value_ptrs = CollectValues();
std::array<const char*, kTermSlots> eval_term_names = CollectNames();
std::array<int32_t, kTermSlots> eval_term_kinds = CollectKinds();

int TermValueCount(int slot) {
  // The range test comes first so that an arbitrary number from a command can be passed in without
  // reading outside the arrays.
  if (slot < 0 || slot >= kTermSlots || eval_term_value_ptrs[slot] == nullptr) return 0;
  int kind = eval_term_kinds[slot];
  if (kind == 0) return 1;
  // Slot 39 has kind 7 and gives 7, slot 32 has kind -64 and gives 64, and slot 10, a header, has
  // already returned 0 above.
  return kind == kTermSquareTable ? 64 : kind;
}

// All checks come before the first write, so a refused call leaves the weights and everything
// derived from them as they were. The values must not overlap the slot's own storage: the square
// table branch would read entries it had already overwritten, and memcpy does not allow overlap.
bool StoreEvaluationTerm(int slot, const int32_t* values, int count) {
  int size = TermValueCount(slot);
  // Size 0 needs its own test, because a count of 0 would otherwise match it and the code would go
  // on with a null target.
  if (size == 0 || count != size) return false;
  // Reading the first value is possible here because the count is already known to be 1. The other
  // piece values may be set to 0.
  if (slot == 1 && values[0] == 0) return false;
  int32_t* target = eval_term_value_ptrs[slot];
  if (eval_term_kinds[slot] == kTermSquareTable) {
    // The first value supplied, a8, lands on square 56 and the last, h1, on square 7.
    for (int i = 0; i < 64; i++) target[i ^ 56] = values[i];
  } else {
    std::memcpy(target, values, sizeof(int32_t) * static_cast<size_t>(count));
  }
  // Runs for every slot, not just square tables. For the others it copies unchanged values, 640 in
  // all, which costs little for a rare command.
  MirrorSquareTables();
  // The board's material is counted in the piece values; make and unmake then go on
  // with the new ones.
  if (slot >= 1 && slot <= 5 && search_context) {
    // A reference, so the total below is stored in the live board and not in a copy.
    BoardState& b = search_context->current_board;
    // A full recount, White minus Black, with kings left out. If White is a pawn up and the value
    // goes from 100 to 110, a kept total of 100 would become -10 once that pawn was captured, in a
    // position that is level.
    b.material_evaluation = (CountBits(b.w_pawn) - CountBits(b.b_pawn)) * pawn_value +
                            (CountBits(b.w_knight) - CountBits(b.b_knight)) * knight_value +
                            (CountBits(b.w_bishop) - CountBits(b.b_bishop)) * bishop_value +
                            (CountBits(b.w_rook) - CountBits(b.b_rook)) * rook_value +
                            (CountBits(b.w_queen) - CountBits(b.b_queen)) * queen_value;
  }
  // Stored pawn structures were scored with the old weights.
  if (pawn_tt_table)
    for (int32_t i = 0; i < pawn_tt_entry_count; i++) pawn_tt_table[i].pawn_key = 0;
  // The context holds a pawn entry of its own outside the table, so clearing the table alone would
  // leave this one with a score from the old weights.
  if (search_context) search_context->pawn_entry.pawn_key = 0;
  return true;
}

// Call this after any direct write to a White square table; StoreEvaluationTerm already does. Only
// the rank is flipped, so Black's g8 takes White's g1 value and a table that favours the kingside
// does so for both colours.
void MirrorSquareTables() {
  for (const MirroredTable& table : kMirroredTables)
    for (int s = 0; s < 64; s++) (*table.black)[s] = (*table.white)[s ^ 56];
}
