/*
 * Times the static evaluation over a fixed set of middlegame positions. The loader sets up each
 * position through the shared search context and copies the result out, so the timed loop only
 * restores copies and scores them. Both halves work on the one global context, which the loop
 * overwrites for each position.
 */
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/context.h"
#include "search/eval/eval_positions.h"
#include "search/eval/evaluate.h"
#include "search/eval/king.h"
#include "search/iterate.h"
#include "search/status.h"

namespace {

struct SavedPosition {
  BoardState board;
  PlyState state;
  int side;
};

// Middlegame positions of the test suites (both sides above 14 piece units), each
// set up once and kept as a copy.
std::vector<SavedPosition> LoadMiddlegames() {
  std::vector<SavedPosition> positions;
  for (const char* name : {"wac.epd", "arasan21.epd", "ecm.epd"}) {
    std::ifstream in(std::string(TAVROK_DATA_DIR) + "/epd/" + name);
    std::string line;
    while (std::getline(in, line) && positions.size() < 400) {
      size_t end = 0;
      // Four searches leave `end` at the fourth blank, so a line like "<board> w - - bm Qg6;" is
      // cut after its fourth field. A line with fewer than four blanks ends at npos and is
      // skipped.
      for (int field = 0; field < 4 && end != std::string::npos; field++) end = line.find(' ', end + 1);
      if (end == std::string::npos) continue;
      int side = SetUpEvalPosition(line.substr(0, end));
      const BoardState& board = search_context->current_board;
      if (board.white_pieces <= 14 || board.black_pieces <= 14) continue;
      positions.push_back({board, search_context->ply_state[0], side});
    }
  }
  return positions;
}

// Full evaluations (a window the lazy exit never leaves) over the set, in turn.
void BM_ScorePosition(benchmark::State& state) {
  static const std::vector<SavedPosition> positions = LoadMiddlegames();
  if (positions.empty()) {
    state.SkipWithError("no positions");
    return;
  }
  SearchContext* ctx = search_context;
  in_test_run = 1;
  PrepareSearchTables(ctx, 1);
  int64_t evaluations = 0;
  int sum = 0;
  for (auto _ : state) {
    for (const SavedPosition& p : positions) {
      ctx->current_board = p.board;
      // The state saved from ply 0 goes to ply 1, the ply that ScorePosition is asked to score.
      ctx->ply_state[1] = p.state;
      search_root_side = p.side;
      sum += ScorePosition(ctx, 1, p.side, -99999, 99999);
    }
    evaluations += static_cast<int64_t>(positions.size());
  }
  benchmark::DoNotOptimize(sum);
  in_test_run = 0;
  state.SetItemsProcessed(evaluations);
  state.counters["positions"] = static_cast<double>(positions.size());
}
BENCHMARK(BM_ScorePosition);

}  // namespace
