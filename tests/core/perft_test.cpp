/*
 * Checks the leaf counts of CountPerftLeaves against fixed tables, against a slower count that
 * makes every move, and against counts read from data files. Positions are loaded through
 * SetTestPosition into the shared search_context, and counting starts at ply 1 with the side it
 * returns. The file tests share one runner, which leaves out counts above a limit.
 */
#include "core/perft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "support/test_positions.h"

namespace {

// Reference count: every move made, pseudo-legal lists filtered by the king test.
uint64_t SlowPerft(SearchContext* ctx, int ply, int depth, int side) {
  // The position itself is the leaf, so depth 1 yields the number of legal moves.
  if (depth == 0) return 1;
  PackedMove moves[256];
  PackedMove* end = ListCaptureMoves(ctx, ply, side, moves);
  end = ListQuietMoves(ctx, ply, side, end);
  uint64_t total = 0;
  const BoardState& b = ctx->current_board;
  for (PackedMove* m = moves; m < end; m++) {
    ApplyMove(ctx, ply, *m, side);
    // The king's square is read after the move through the reference, so a king move is tested on
    // its new square.
    if (!IsSquareUnderAttack(&b, side ? b.white_king : b.black_king, !side))
      total += SlowPerft(ctx, ply + 1, depth - 1, !side);
    // Illegal moves are taken back too; otherwise the next move in the list would start from the
    // wrong board.
    RetractMove(ctx, ply, *m, side);
  }
  return total;
}

struct PerftCase {
  const char* fen;
  std::vector<uint64_t> counts;  // depth 1 first
};

const PerftCase kStandardCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", {20, 400, 8902, 197281, 4865609}},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", {48, 2039, 97862, 4085603}},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812, 43238, 674624}},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467, 422333}},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487}},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", {46, 2079, 89890, 3894594}},
};

TEST(Perft, StandardPositions) {
  for (const PerftCase& c : kStandardCases)
    for (size_t depth = 1; depth <= c.counts.size(); depth++) {
      // Set up again for each depth, so no count depends on what the previous one left behind.
      int side = SetTestPosition(c.fen);
      EXPECT_EQ(CountPerftLeaves(search_context, 1, static_cast<int>(depth), side), c.counts[depth - 1])
          << c.fen << " depth " << depth;
    }
}

// Needs no typed-in numbers: for the start position both sides should come to 8902 at depth 3.
TEST(Perft, FastCounterMatchesMakingEveryMove) {
  for (const PerftCase& c : kStandardCases) {
    int side = SetTestPosition(c.fen);
    EXPECT_EQ(CountPerftLeaves(search_context, 1, 3, side), SlowPerft(search_context, 1, 3, side)) << c.fen;
  }
}

// "fen; D1 n; D2 n; ..." lines of the perft files in the test data.
struct EpdCase {
  std::string fen;
  std::vector<std::pair<int, uint64_t>> counts;
};

// A file that cannot be opened gives an empty list, which RunPerftFile reports as a failure.
std::vector<EpdCase> ReadPerftFile(const std::string& name) {
  std::ifstream in(std::string(TAVROK_DATA_DIR) + "/perft/" + name);
  std::vector<EpdCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    size_t semi = line.find(';');
    if (semi == std::string::npos) continue;
    EpdCase c{line.substr(0, semi), {}};
    std::stringstream rest(line.substr(semi + 1));
    std::string field;
    while (std::getline(rest, field, ';')) {
      std::stringstream words(field);
      std::string tag;
      uint64_t count = 0;
      // The field "D2 400" becomes the pair {2, 400}. Blank fields fail the extraction and are
      // dropped.
      if (words >> tag >> count && tag.size() >= 2 && tag[0] == 'D') c.counts.push_back({std::stoi(tag.substr(1)), count});
    }
    cases.push_back(c);
  }
  return cases;
}

// Runs every count up to `limit` leaves, taking every `stride`-th position.
// TAVROK_DEEP_PERFT=<leaves> raises the limit for a deeper run outside CI.
void RunPerftFile(const std::string& name, uint64_t limit, size_t stride) {
  if (const char* deep = std::getenv("TAVROK_DEEP_PERFT")) limit = std::strtoull(deep, nullptr, 10);
  std::vector<EpdCase> cases = ReadPerftFile(name);
  ASSERT_FALSE(cases.empty()) << name;
  // A stride of 7 takes positions 0, 7, 14 and so on.
  for (size_t i = 0; i < cases.size(); i += stride)
    for (auto [depth, count] : cases[i].counts) {
      // Skips this depth only, so the counts need not be in rising order.
      if (count > limit) continue;
      int side = SetTestPosition(cases[i].fen.c_str());
      // The first mismatch ends the run of this file.
      ASSERT_EQ(CountPerftLeaves(search_context, 1, depth, side), count) << cases[i].fen << " depth " << depth;
    }
}

TEST(Perft, StressPositions) { RunPerftFile("perft-stress.epd", 2000000, 1); }
TEST(Perft, DoubleCheckPositions) { RunPerftFile("perft-double-checks.epd", 300000, 1); }
TEST(Perft, MixedPositions) { RunPerftFile("perft-marcel.epd", 100000, 7); }

}  // namespace
