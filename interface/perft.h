// The "perft" command: counts the leaf moves of the legal move tree to a given depth
// from the game position, with the counter of core/perft.h.
#pragma once

#include <cstdint>

#include "core/context.h"
#include "core/types.h"

// The deepest count whose plies (1 to depth, and the child of the last) fit the
// context's per-ply arrays.
inline constexpr int kMaxPerftDepth = kMaxPly - 1;

extern uint64_t perft_total;  // leaf count of the last "perft"; CountLeafMoves adds to it

// Adds to perft_total the legal move sequences of `depth` plies from the position at
// `ply` with `wtm` to move.
void CountLeafMoves(SearchContext* ctx, int ply, int depth, int wtm);

int RunPerftCommand(SearchContext* ctx);
