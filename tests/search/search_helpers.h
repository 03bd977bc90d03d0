// Test helpers for the search: set up a position from the board, side and castling
// fields of a FEN text, and run the deepening driver on it to a fixed depth with no
// time limit, from a fresh state (tables wiped, history and killers cleared); and the
// bench positions that the search benchmark and the behaviour signature search.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "core/board.h"
#include "core/context.h"
#include "core/game_state.h"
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

// The six bench positions with the depth each is searched to. The depths are below
// those of the "bench" command so that a run takes seconds.
struct BenchPosition {
  const char* fen;  // board, side to move, castling
  int depth;
};
inline constexpr BenchPosition kBenchPositions[] = {
    {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w -", 9},
    {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq", 9},
    {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w -", 12},
    {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b -", 9},
    {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b -", 9},
    {"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq", 9},
};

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
