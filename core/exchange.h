// Static exchange evaluation: the expected material result of a capture sequence on
// one square, by the swap-list method with fixed values per piece kind.
#pragma once

#include "core/board.h"

// Exchange values by absolute piece code (pawn 100 ... king 40000).
inline constexpr int capture_order_values[8] = {0, 100, 300, 40000, 0, 300, 500, 900};

// Expected gain for side `wtm` of capturing from `from` on `to`.
int ComputeStaticExchange(const BoardState* pos, int from, int to, int wtm);

// `attackers` with the slider uncovered behind the vacated `square` added, looking in
// `direction` (the step from the target toward the vacated square).
Bitboard AddUncoveredAttacker(const BoardState* pos, int square, Bitboard attackers, int direction);
