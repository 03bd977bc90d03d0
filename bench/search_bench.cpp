#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/board.h"
#include "core/printer.h"
#include "search/context.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/timecontrol.h"
#include "search/search_helpers.h"
#include "support/test_positions.h"
#include "support/test_support.h"

namespace {

// The six bench positions with the depth each is searched to. The depths are below
// those of the "bench" command so that a run takes seconds; TAVROK_BENCH_DEPTH adds
// to them (or takes from them).
struct BenchPosition {
  const char* board;
  int wtm;
  const char* castling;
  int depth;
};
constexpr BenchPosition kPositions[] = {
    {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5", 1, "", 9},
    {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R", 1, "KQkq", 9},
    {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8", 1, "", 12},
    {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1", 0, "", 9},
    {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1", 0, "", 9},
    {"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1", 0, "kq", 9},
};

void SetUpBenchPosition(const BenchPosition& p) {
  std::string fen = std::string(p.board) + (p.wtm ? " w " : " b ") + (*p.castling ? p.castling : "-");
  SetTestPosition(fen.c_str());
}

// Searches one position from a fresh state; answers the nodes searched.
uint64_t SearchBenchPosition(const BenchPosition& p, int depth) {
  SearchContext* ctx = search_context;
  SetUpBenchPosition(p);
  ClearSearchState();
  depth_limit = depth;
  fixed_move_time = 90000;
  searching_own_move = 1;
  in_test_run = 1;
  ctx->ply_state[1] = ctx->ply_state[0];
  RunDeepeningLoop(wtm, 1, 0);
  searching_own_move = 0;
  in_test_run = 0;
  depth_limit = 0;
  fixed_move_time = 0;
  return ctx->nodes;
}

void BM_SearchBenchPosition(benchmark::State& state) {
  EnsureEngineInitialised();
  const char* delta_text = std::getenv("TAVROK_BENCH_DEPTH");
  const int delta = delta_text ? std::atoi(delta_text) : 0;
  const BenchPosition& p = kPositions[state.range(0)];
  const int depth = p.depth + delta;
  const int saved_mask = display_class_mask;
  display_class_mask = 0;
  uint64_t nodes = 0;
  for (auto _ : state) nodes += SearchBenchPosition(p, depth);
  display_class_mask = saved_mask;
  state.counters["depth"] = depth;
  state.counters["nodes"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kAvgIterations);
  state.counters["nps"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SearchBenchPosition)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same position to the same depth twice from a fresh start: the same tree.
void BM_SearchIsDeterministic(benchmark::State& state) {
  EnsureEngineInitialised();
  const BenchPosition& p = kPositions[5];
  const int saved_mask = display_class_mask;
  display_class_mask = 0;
  bool same = true;
  for (auto _ : state) {
    uint64_t first = SearchBenchPosition(p, 8);
    PackedMove first_move = search_context->ply_lines[0].moves[1];
    uint64_t second = SearchBenchPosition(p, 8);
    same = same && first == second && first_move == search_context->ply_lines[0].moves[1];
  }
  display_class_mask = saved_mask;
  state.counters["deterministic"] = same ? 1 : 0;
  if (!same) state.SkipWithError("two searches of the same position differ");
}
BENCHMARK(BM_SearchIsDeterministic)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
