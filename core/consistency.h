// The position check run after every move made at the root: every derived field of
// the BoardState is compared with a fresh derivation from the board array; on any
// disagreement the differences are reported and the process ends with status 1.
#pragma once

#include "core/types.h"

struct SearchContext;

// Returns only when the position is consistent. `ply` selects the state whose
// en-passant target and castling bytes enter the key test; `move` and
// `caller_label` are only printed.
void CheckPositionConsistency(SearchContext* ctx, int ply, PackedMove move, const char* caller_label);
