// A fixture for tests of the engine probe: a fresh table directory, a cache of 4 MB
// attached after registration, and probes of FEN positions.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "search/iterate.h"
#include "support/test_positions.h"
#include "tablebase/cache.h"
#include "tablebase/probe.h"
#include "tablebase/register.h"

// A table value as the probe's score for the side to move.
inline int ScoreOfTbValue(int32_t v, int wtm) {
  return v > 0 ? 2 * v - 32766 : v < 0 ? 2 * v + 32764 : side_draw_score[wtm];
}

class TbProbeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureEngineInitialised();
    dir_ = MakeTempDir();
    memory_.assign(1 << 22, 0);
  }
  void TearDown() override {
    AttachTbCacheBuffer(nullptr, 0);
    InitTablebases(nullptr);
    std::filesystem::remove_all(dir_);
  }
  // Registers the directory's tables and attaches the cache: the men of the largest table.
  int Open() {
    const int men = InitTablebases(dir_.c_str());
    AttachTbCacheBuffer(memory_.data(), static_cast<int64_t>(memory_.size()));
    return men;
  }
  // Probes a FEN position: the score, or kTbNoValue for no answer.
  int Probe(const std::string& fen) {
    const int side = SetTestPosition(fen.c_str());
    int score = kTbNoValue;
    return ProbeTbScore(search_context, 1, side, &score) ? score : kTbNoValue;
  }
  std::string dir_;
  std::vector<uint8_t> memory_;
};
