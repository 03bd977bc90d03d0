// The tablebase line over hundreds of plies, far past the context's plies: it follows
// the only valued move of each position of a planted walk, ends where the walk repeats
// a position, and leaves the context as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/printer.h"
#include "core/types.h"
#include "interface/cmd_tables.h"
#include "interface/display.h"
#include "support/scoped_value.h"
#include "support/tb_encoder.h"
#include "support/tb_solver.h"
#include "support/test_positions.h"
#include "tablebase/cache.h"
#include "tablebase/catalogue.h"
#include "tablebase/register.h"

namespace {

constexpr int kKqk = 5;

// Positions of king and queen against king as (side to move, solver key).
struct WalkStep {
  int side;
  int key;
};

// The table entry of a position: mirror images share one.
uint64_t EntryOf(const WalkStep& p) {
  TbPieceList white{}, black{};
  white.king = p.key / 4096;
  black.king = p.key / 64 % 64;
  white.queens[0] = p.key % 64;
  return uint64_t(p.side) << 40 | tb_catalogue[kKqk].index_fn[p.side](white, black, kTbNoEnPassant, 0);
}

std::vector<WalkStep> ListChildren(const WalkStep& p) {
  std::vector<WalkStep> children;
  for (int key : ListSolverSuccessors(kQueen, p.side, p.key)) children.push_back({1 - p.side, key});
  return children;
}

// A walk of king-and-queen positions in which every position's only successor on the
// walk (by table entry) is the next one, `plies` long, closed by four king moves that
// come back to its last position.
class PlantedWalk {
 public:
  bool Build(uint32_t seed, int plies) {
    std::mt19937 random(seed);
    Add({0, (E1 * 64 + E5) * 64 + D1});
    while (static_cast<int>(walk_.size()) <= plies) {
      std::vector<WalkStep> children = ListChildren(walk_.back());
      std::shuffle(children.begin(), children.end(), random);
      auto fits =
          std::find_if(children.begin(), children.end(), [&](const WalkStep& c) { return Fits(c, nullptr); });
      if (fits == children.end()) return false;
      Add(*fits);
    }
    return Close();
  }
  const std::vector<WalkStep>& steps() const { return walk_; }

 private:
  // A position may join when it is new, reached only from the walk's last position, and
  // leads to no position of the walk (but `back`).
  bool Fits(const WalkStep& p, const WalkStep* back) {
    const uint64_t entry = EntryOf(p);
    if (on_walk_.count(entry) || reached_from_[entry] != 1) return false;
    std::vector<WalkStep> children = ListChildren(p);
    if (children.empty()) return false;
    for (const WalkStep& c : children)
      if (on_walk_.count(EntryOf(c)) && !(back && EntryOf(c) == EntryOf(*back))) return false;
    return true;
  }
  void Add(const WalkStep& p) {
    walk_.push_back(p);
    on_walk_.insert(EntryOf(p));
    for (const WalkStep& c : ListChildren(p)) reached_from_[EntryOf(c)]++;
  }
  // White's king steps away, Black's king steps, White's king steps back and Black's king
  // returns: the walk's last position comes again.
  bool Close() {
    const WalkStep last = walk_.back();
    const int wk = last.key / 4096, q = last.key % 64;
    auto leads_to = [](const WalkStep& from, const WalkStep& to) {
      const std::vector<WalkStep> next = ListChildren(from);
      return std::any_of(next.begin(), next.end(), [&](const WalkStep& c) { return c.key == to.key; });
    };
    for (const WalkStep& out : ListChildren(last)) {
      if (out.key / 4096 == wk) continue;
      for (const WalkStep& reply : ListChildren(out)) {
        const WalkStep back{1, (wk * 64 + reply.key / 64 % 64) * 64 + q};
        PlantedWalk trial = *this;
        if (!trial.Fits(out, nullptr)) continue;
        trial.Add(out);
        if (!trial.Fits(reply, nullptr) || !leads_to(reply, back)) continue;
        trial.Add(reply);
        if (!trial.Fits(back, &last) || !leads_to(back, last)) continue;
        trial.Add(back);
        trial.walk_.push_back(last);
        *this = trial;
        return true;
      }
    }
    return false;
  }

  std::vector<WalkStep> walk_;
  std::set<uint64_t> on_walk_;
  std::map<uint64_t, int> reached_from_;
};

// kqk sides holding a loss for the side to move at every position of the walk (so each
// side prefers the walk's move to anything else, a capture of the queen included) and no
// value elsewhere.
void WriteWalkTables(const std::string& dir, const PlantedWalk& walk) {
  std::vector<uint8_t> sides[2];
  for (int side = 0; side < 2; side++) sides[side].assign(tb_catalogue[kKqk].stored_entries[side], 127);
  for (const WalkStep& p : walk.steps())
    sides[p.side][EntryOf(p) & 0xFFFFFFFFFFull] = static_cast<uint8_t>(-50);
  ASSERT_TRUE(WriteTbFileBytes(dir + "/kqk.nbw", sides[0]));
  ASSERT_TRUE(WriteTbFileBytes(dir + "/kqk.nbb", sides[1]));
}

int CountPlies(const std::string& text) {
  std::istringstream words(text);
  std::string word;
  int plies = 0;
  while (words >> word)
    if (word.back() != '.' && word != "...") plies++;
  return plies;
}

TEST(TablebaseLine, ALineOfHundredsOfPliesEndsAtARepetitionAndLeavesTheContext) {
  EnsureEngineInitialised();
  BuildTbIndexTables();
  PlantedWalk walk;
  uint32_t seed = 1;
  while (!walk.Build(seed, 300)) walk = PlantedWalk(), seed++;
  const std::string dir = MakeTempDir();
  WriteWalkTables(dir, walk);
  std::vector<uint8_t> cache(1 << 20);
  InitTablebases(dir.c_str());
  AttachTbCacheBuffer(cache.data(), static_cast<int64_t>(cache.size()));
  ScopedValue access(tablebases_initialised, 1);
  ScopedValue mask(display_class_mask, 3327);

  SetTestPosition("8/8/8/4k3/8/8/8/3QK3 w");
  SearchContext* ctx = search_context;
  const BoardState board = ctx->current_board;
  PlyState states[3];
  std::memcpy(states, ctx->ply_state, sizeof states);
  testing::internal::CaptureStdout();
  PrintTablebaseLine(ctx, 1);
  const std::string out = testing::internal::GetCapturedStdout();

  // Every step of the walk, then the first move again from the repeated position.
  EXPECT_EQ(CountPlies(out), static_cast<int>(walk.steps().size())) << out;
  EXPECT_EQ(out.find('#'), std::string::npos) << out;
  EXPECT_EQ(out.rfind("1. ", 0), 0u) << out;
  for (const std::string& piece : SplitLines(out)) EXPECT_LE(piece.size(), 80u) << piece;
  EXPECT_EQ(std::memcmp(&board, &ctx->current_board, sizeof board), 0);
  EXPECT_EQ(std::memcmp(states, ctx->ply_state, sizeof states), 0);

  AttachTbCacheBuffer(nullptr, 0);
  InitTablebases(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
