#include "search/eval/terms.h"

int32_t pawn_value = 100;
int32_t knight_value = 300;
int32_t bishop_value = 300;
int32_t rook_value = 500;
int32_t queen_value = 900;

// clang-format off
int32_t* eval_term_value_ptrs[kTermSlots] = {
    nullptr, &pawn_value, &knight_value, &bishop_value, &rook_value, &queen_value,
};
const char* eval_term_names[kTermSlots] = {
    "piece values--------------------",
    "pawn value                      ",
    "knight value                    ",
    "bishop value                    ",
    "rook value                      ",
    "queen value                     ",
};
int32_t eval_term_kinds[kTermSlots] = {};
// clang-format on
