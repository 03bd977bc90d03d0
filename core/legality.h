// Move tests: a full legality test by generation, and a cheap plausibility test for
// moves taken from the transposition table or the killer slots.
#pragma once

#include "core/types.h"

struct SearchContext;

// 1 when `move` is generated for the position at `ply` and keeps the mover's king
// safe; 0 otherwise (0 for move 0). Works at the scratch ply 65.
int IsMoveLegal(SearchContext* ctx, int ply, int wtm, PackedMove move);

// 1 when `move` can be played in the current position as far as its origin, path and
// destination tell (the king's safety is not tested); no side effects.
int IsMovePlausible(SearchContext* ctx, int ply, int wtm, PackedMove move);
