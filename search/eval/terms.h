// The evaluation parameter table: 256 numbered slots, each empty, a section header,
// or a term with a 32-character name, a kind and its values. Slot numbers are the
// personality-file format.
#pragma once

#include <cstdint>

inline constexpr int kTermSlots = 256;
inline constexpr int kTermSquareTable = -64;  // kind of a square table (8 rows of 8)

extern int32_t* eval_term_value_ptrs[kTermSlots];  // first value of the slot; null for headers and empty slots
extern const char* eval_term_names[kTermSlots];    // 32-character name; null for an empty slot
extern int32_t eval_term_kinds[kTermSlots];        // 0 one value, n > 0 an array of n, -64 a square table

// Piece values (slots 1-5): the material unit of the board model.
extern int32_t pawn_value;
extern int32_t knight_value;
extern int32_t bishop_value;
extern int32_t rook_value;
extern int32_t queen_value;
