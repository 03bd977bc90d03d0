// Move selection: the staged hand-out of a node's moves (table move, good captures,
// killers, best history moves, the rest), the evasion hand-out for a side in check,
// and the history and killer update after a cutoff.
#pragma once

#include <cstdint>

#include "core/types.h"

struct SearchContext;

// Hands out the next move of the node at `ply` into move_at_ply[ply]; answers the
// phase code that produced it (1, 3, 4, 5, 8, 9 or 10), or 0 when none is left.
int SelectStagedMove(SearchContext* ctx, int ply, int wtm);
// The same for a side in check: 1 for the table move, 10 for the others, 0 at the end.
int SelectEvasionMove(SearchContext* ctx, int ply, int wtm);
// Records a quiet move that cut off: its history counter grows by depth squared
// (saturating) and it becomes killer 1 of the ply.
void UpdateHistoryAndKillers(SearchContext* ctx, int ply, int depth, int wtm, PackedMove move);

// Sorts moves[0..count) by keys[0..count), the keys moving with their moves: largest key
// first, moves of equal key in their old order (so any stable sort gives the same list).
inline void SortMovesByKey(PackedMove* moves, int32_t* keys, int count) {
  for (int i = 1; i < count; i++) {
    const int32_t key = keys[i];
    const PackedMove move = moves[i];
    int j = i - 1;
    while (j >= 0 && keys[j] < key) {
      keys[j + 1] = keys[j];
      moves[j + 1] = moves[j];
      j--;
    }
    keys[j + 1] = key;
    moves[j + 1] = move;
  }
}

// Room a ply's list may need; a node whose list would reach the scratch area of the
// move pool is not expanded.
inline constexpr int kMaxMovesPerPosition = 256;
