// The behaviour signature: the nodes that fixed-depth searches of the bench positions
// visit from a fresh state. Any change to the search or the evaluation moves the sum.
// A change meant to keep play as it is must leave it alone; a change meant to alter
// play records the new sum here, in the same commit, with the reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/printer.h"
#include "search_helpers.h"
#include "support/scoped_value.h"

namespace {

// Each bench position one iteration below its benchmark depth (seconds under the sanitizers).
constexpr int kDepthBelowBench = 1;
constexpr uint64_t kRecordedNodes = 2668552;

TEST(BehaviourSignature, NodesOfTheBenchSearchesAreAsRecorded) {
  EnsureEngineInitialised();
  ScopedValue silent(display_class_mask, 0);
  uint64_t sum = 0;
  std::string counts;
  for (const BenchPosition& p : kBenchPositions) {
    const uint64_t nodes = SearchBenchPosition(p, p.short_depth - kDepthBelowBench);
    sum += nodes;
    counts.append(" ").append(std::to_string(nodes));
  }
  EXPECT_EQ(sum, kRecordedNodes) << "nodes by position:" << counts;
}

}  // namespace
