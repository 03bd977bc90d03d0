// Test helpers for the search: set up a position from the board, side and castling
// fields of a FEN text, and run the deepening driver on it to a fixed depth with no
// time limit, from a fresh state (tables wiped, history and killers cleared); and a
// bench position (the list of the "bench" command) searched the same way.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "core/board.h"
#include "core/context.h"
#include "core/game_state.h"
#include "interface/benchmark.h"  // kBenchPositions
#include "interface/cmd_settings.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/status.h"
#include "search/timecontrol.h"
#include "support/scoped_value.h"
#include "support/test_positions.h"
#include "support/test_support.h"

// Sets up `fen` (board, side, optional castling) as the game position; answers the side to move.
inline int SetUpTestPosition(const char* fen) { return SetTestPosition(fen); }

// A fresh search state: tables wiped, history, killers and the kept line cleared, the
// evaluation's margins (which searches raise) back at their start values.
inline void ClearSearchState() {
  SearchContext* ctx = search_context;
  WipeHashTables();
  lazy_margin = 200;
  positional_margin = 300;
  std::memset(ctx->white_history, 0, sizeof ctx->white_history);
  std::memset(ctx->black_history, 0, sizeof ctx->black_history);
  std::memset(ctx->killer_pair, 0, sizeof ctx->killer_pair);
  saved_line = VariationLine{};
}

// Runs the driver to `depth` iterations; answers the score for the side to move.
inline int SearchToDepth(int depth) {
  SearchContext* ctx = search_context;
  ClearSearchState();
  depth_limit = depth;
  fixed_move_time = 100000000;  // no time limit
  ctx->ply_state[1] = ctx->ply_state[0];
  int score = RunDeepeningLoop(wtm, 1, 0);
  depth_limit = 0;
  fixed_move_time = 0;
  return score;
}

// Searches a bench position to `depth` iterations as the engine's own move of a test
// run, from a fresh state, never looking at input; answers the nodes searched. The
// caller silences the printer.
inline uint64_t SearchBenchPosition(const BenchPosition& p, int depth) {
  SearchContext* ctx = search_context;
  SetTestPosition(p.fen);
  ClearSearchState();
  ScopedValue batch(batch_mode, 1);
  ScopedValue limit(depth_limit, depth);
  ScopedValue time(fixed_move_time, 90000);
  ScopedValue own(searching_own_move, 1);
  ScopedValue test_run(in_test_run, 1);
  ctx->ply_state[1] = ctx->ply_state[0];
  RunDeepeningLoop(wtm, 1, 0);
  return ctx->nodes;
}
