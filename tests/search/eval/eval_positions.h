// Test helpers: set a FEN position up through the program's FEN reader as the game
// position at ply 0 (copied to ply 1), and as the root of a search by the side to move.
#pragma once

#include <string>

#include "core/board.h"
#include "core/context.h"
#include "search/eval/king.h"
#include "search/iterate.h"
#include "search/status.h"
#include "support/scoped_value.h"
#include "support/test_positions.h"

// Returns the side to move (1 White).
inline int SetUpEvalPosition(const std::string& fen) {
  ReadFen(fen.c_str());
  return wtm;
}

// As the root of a search by the side to move, with the draw score of a fresh game (0)
// and the per-search tables prepared; returns the side to move.
inline int SetUpEvalRoot(const std::string& fen) {
  int side = SetUpEvalPosition(fen);
  search_root_side = side;
  side_draw_score[0] = side_draw_score[1] = 0;
  ScopedValue test_run(in_test_run, 1);
  PrepareSearchTables(search_context, side);
  return side;
}
