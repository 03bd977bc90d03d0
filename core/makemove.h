// Making and unmaking moves on the context's position. ApplyMove plays a generated
// move at a ply and prepares the next ply's state, updating every field of the
// BoardState incrementally; RetractMove with the same arguments restores it exactly.
// ApplyRootMove plays a game move at ply 0 and keeps the repetition list.
#pragma once

#include "core/types.h"

struct SearchContext;

// Plays `move` for side `wtm` at `ply`; writes ply_state[ply + 1]. Nothing is validated.
void ApplyMove(SearchContext* ctx, int ply, PackedMove move, int wtm);

// Takes back `move`, called with ply_state[ply] unchanged since ApplyMove.
void RetractMove(SearchContext* ctx, int ply, PackedMove move, int wtm);

// Plays a game move at ply 0, then keeps ply 0's state and the repetition list.
void ApplyRootMove(SearchContext* ctx, PackedMove move, int wtm);

// Most game positions the repetition list keeps, leaving room for one entry per search ply.
inline constexpr int kSeenKeysGamePart = 256 - 66;
