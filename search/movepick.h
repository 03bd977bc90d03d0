// Move selection: staged hand-out of a node's moves, history and killers.
#pragma once

#include <cstdint>

#include "core/types.h"

// Move-selection state of one ply.
struct MovePickState {
  int32_t phase;        // stage the next call starts in; the search sets 1 before a node's first call
  int32_t stage_count;  // good captures not yet handed out, or history moves handed out
  PackedMove* cursor;   // next entry to look at in the good-capture and final stages
};
