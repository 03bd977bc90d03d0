// The move-path counter ("perft"): the number of legal move sequences of a given
// length from a position. The last ply is counted from pins and checks without
// making the moves; the totals equal those of making every leaf move.
#pragma once

#include <cstdint>

struct SearchContext;

// Leaf positions `depth` plies below the position at `ply` with `wtm` to move
// (1 for depth 0). Uses the ply states from `ply` to `ply + depth - 1`, which must
// stay within the context's 67.
uint64_t CountPerftLeaves(SearchContext* ctx, int ply, int depth, int wtm);

// The number of legal moves of the side `wtm` in the position at `ply`.
int CountLegalMoves(SearchContext* ctx, int ply, int wtm);
