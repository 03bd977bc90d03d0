// The evaluation parameter table: 256 numbered slots, each empty, a section header,
// or a term with a 32-character name, a kind and its values. Slot numbers are the
// personality-file format. Every weight of the evaluation is one of the variables
// below; the table points at them. Square tables are indexed by square (a1 = 0) and
// hold White's values; ten of them have a Black copy (same square, rank mirrored)
// rebuilt by MirrorSquareTables.
#pragma once

#include <array>
#include <cstdint>

#include "core/board.h"  // the piece values

inline constexpr int kTermSlots = 256;
inline constexpr int kTermSquareTable = -64;  // kind of a square table (8 rows of 8)

using SquareTable = std::array<int32_t, 64>;

// The three parallel arrays of the table, by slot.
// First value of the slot; null for headers and empty slots.
extern std::array<int32_t*, kTermSlots> eval_term_value_ptrs;
// 32-character name (terms padded with blanks, headers with dashes); null for an empty slot.
extern std::array<const char*, kTermSlots> eval_term_names;
// 0 one value, n > 0 an array of n, -64 a square table.
extern std::array<int32_t, kTermSlots> eval_term_kinds;

// The weights, by slot. Commands change them ("evaluation", personality files).
// Slots 1-5, the piece values (pawn_value ... queen_value), are declared in core/board.h,
// where the material count reads them.
extern int32_t blocked_pawn_scale;                // 11 "blocked pawn scale factor"
extern int32_t king_safety_asymmetry;             // 12 "king safety asymmetry"
extern int32_t king_safety_scale;                 // 13 "king safety scale factor"
extern int32_t king_tropism_scale;                // 14 "king safety tropism scale factor"
extern int32_t passed_pawn_scale;                 // 15 "passed pawn scoring scale factor"
extern int32_t pawn_structure_scale;              // 16 "pawn scoring scale factor"
extern int32_t bad_trade_bonus;                   // 17 "bad trade bonus/penalty"
extern int32_t eight_pawns_penalty;               // 21 "eight pawns penalty"
extern int32_t center_pawn_blocked;               // 22 "center pawn blocked"
extern int32_t center_pawn_unmoved;               // 23 "center pawn unmoved"
extern int32_t pawn_duo;                          // 24 "pawn duo"
extern int32_t protected_passer_wins;             // 25 "protected passed pawn wins"
extern int32_t pawn_weak_one_blocking;            // 26 "pawn weak (one pawn blocking)"
extern int32_t pawn_weak_two_blocking;            // 27 "pawn weak (two pawns blocking)"
extern int32_t pawn_can_promote;                  // 28 "pawn can promote"
extern int32_t won_kp_ending;                     // 29 "won kp ending"
extern int32_t split_passer_bonus;                // 30 "split passed pawn bonus"
extern int32_t connected_passers_on_6th;          // 31 "pawn connected passers on 6th"
extern SquareTable pawn_square_table;             // 32 "pawn piece/square table"
extern int32_t connected_passer[8];               // 33 "connected passed pawn [rank]"
extern int32_t hidden_passer[8];                  // 34 "hidden passed pawn [rank]"
extern int32_t passed_pawn[8];                    // 35 "passed pawn [rank]"
extern int32_t blockaded_passer[8];               // 36 "blockading a passed pawn [rank]"
extern int32_t isolated_pawn[9];                  // 37 "isolated pawn [n]"
extern int32_t isolated_pawn_open_file[9];        // 38 "isolated pawn on open file [n]"
extern int32_t doubled_pawn[7];                   // 39 "doubled pawn [n]"
extern int32_t pawn_ram[9];                       // 40 "pawn ram [n]"
extern int32_t supported_passer[8];               // 41 "supported passed pawn [rank]"
extern int32_t outside_passer[128];               // 42 "outside passed pawn [matrl]"
extern int32_t pawn_majority[128];                // 43 "pawn majority [matrl]"
extern int32_t knight_king_tropism[8];            // 51 "king tropism [distance]"
extern SquareTable knight_square_table;           // 52 "knight piece/square table"
extern SquareTable outpost_table;                 // 53 "outpost [square]"
extern int32_t fianchetto_bishop;                 // 61 "fianchettoed bishop value"
extern int32_t bishop_mobility;                   // 62 "bishop mobility"
extern int32_t bishop_over_knight_endgame;        // 63 "bishop over knight endgame"
extern int32_t bishop_pawns_on_colour;            // 64 "bishop plus pawns on color"
extern int32_t bishop_trapped;                    // 65 "bishop trapped"
extern int32_t bishop_pair[9];                    // 66 "bishop pair [npawns]"
extern int32_t bishop_king_tropism[8];            // 67 "king tropism [distance]"
extern SquareTable bishop_square_table;           // 68 "bishop piece/square table"
extern int32_t rook_on_7th;                       // 71 "rook on 7th"
extern int32_t rook_absolute_7th;                 // 72 "rook absolute 7th"
extern int32_t rook_connected_7th;                // 73 "rook connected 7th rank"
extern int32_t rook_trapped;                      // 74 "rook trapped"
extern int32_t rook_limited_mobility;             // 75 "rook limited mobility"
extern int32_t rook_behind_passer;                // 76 "rook behind passed pawn"
extern int32_t rook_half_open_file[8];            // 77 "rook half open file"
extern int32_t rook_open_file[8];                 // 78 "rook open file"
extern int32_t rook_king_tropism[8];              // 79 "king tropism [distance]"
extern int32_t rook_file_tropism[8];              // 80 "king file tropism [distance]"
extern SquareTable rook_square_table;             // 81 "rook piece/square table"
extern int32_t queen_rook_on_7th;                 // 91 "queen rook on 7th rank"
extern int32_t queen_king_tropism;                // 92 "queen king tropism"
extern int32_t queen_vs_two_rooks;                // 93 "queen vs 2 rooks"
extern int32_t queen_is_strong;                   // 94 "queen is strong"
extern int32_t queen_offside_tropism;             // 95 "queen offside tropism"
extern int32_t queen_distance_tropism[8];         // 96 "king tropism [distance]"
extern int32_t queen_file_tropism[8];             // 97 "king file tropism [distance]"
extern SquareTable queen_square_table;            // 98 "queen piece/square table"
extern int32_t king_king_tropism;                 // 101 "king king tropism (endgame)"
extern int32_t king_safety_mate_g2g7;             // 102 "king safety mate g2g7"
extern int32_t king_safety_trojan_horse;          // 103 "king safety trojan horse threat"
extern int32_t king_safety_open_file;             // 104 "king safety open file"
extern int32_t king_safety_castle_opposite;       // 105 "king safety castle opposite"
extern int32_t king_tropism_by_defects[128];      // 106 "king tropism [defects]"
extern SquareTable king_defects_table;            // 107 "king defects (white - mirror B)"
extern SquareTable king_square_table_normal;      // 108 "king piece/square normal"
extern SquareTable king_square_table_kside;       // 109 "king piece/square kside pawns"
extern SquareTable king_square_table_qside;       // 110 "king piece/square qside pawns"
extern int32_t king_safety_half_open_defects[4];  // 111 "king safety half-open file def"
extern int32_t king_safety_open_defects[4];       // 112 "king safety open file defects"
extern int32_t king_safety_indirect_temper[64];   // 113 "king safety indirect temper"
extern int32_t king_safety_tropism_temper[64];    // 114 "king safety tropism temper"
extern int32_t development_thematic;              // 121 "development thematic"
extern int32_t development_unmoved;               // 122 "development unmoved"
extern int32_t development_blocked_center_pawn;   // 123 "development blocked center pawn"
extern int32_t development_losing_castle;         // 124 "development losing castle"
extern int32_t development_not_castled;           // 125 "development not castled"
extern int32_t development_moved_queen_early;     // 126 "development moved queen early"
extern int32_t development_castle_bonus;          // 127 "development castle bonus"

// Black's copies of the ten mirrored square tables: Black's square s holds White's
// value of square s ^ 56. Derived data; only MirrorSquareTables writes them.
extern SquareTable black_pawn_square_table;
extern SquareTable black_knight_square_table;
extern SquareTable black_outpost_table;
extern SquareTable black_bishop_square_table;
extern SquareTable black_rook_square_table;
extern SquareTable black_queen_square_table;
extern SquareTable black_king_defects_table;
extern SquareTable black_king_square_table_normal;
extern SquareTable black_king_square_table_kside;
extern SquareTable black_king_square_table_qside;

// Number of values a setting of the slot must supply: 1, n, or 64; 0 for a slot
// without a value.
int TermValueCount(int slot);

// Replaces all values of a slot (square tables in board order: a8..h8 first, a1..h1
// last; arrays in index order) and rebuilds the Black copies. Refuses (returns false,
// changes nothing) a slot without a value, a wrong number of values, and a pawn value
// of 0, which later divisions by the pawn value could not survive.
bool StoreEvaluationTerm(int slot, const int32_t* values, int count);

// Rebuilds the ten Black square tables from White's.
void MirrorSquareTables();
