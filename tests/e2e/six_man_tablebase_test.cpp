// Six-man tables through the binary: the tablebase line of "setboard" finds a mate in one
// planted in a sparse table, and prints nothing for a set-up with a pawn on rank 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/tb_encoder.h"
#include "support/tb_index_positions.h"
#include "support/test_support.h"
#include "tablebase/index/members.h"

namespace {

std::string Unprompted(const std::string& out) {
  return std::regex_replace(out, std::regex("(White|Black)\\(\\d+\\): "), "");
}

bool WriteEmptySides(const std::string& dir, const char* signature,
                     const std::map<uint64_t, std::vector<uint8_t>>& black_to_move = {}) {
  const TableDescriptor& t = tb_catalogue[FindTbEntry(signature)];
  return WriteSparseTbFile(dir + "/" + signature + ".nbw", static_cast<uint64_t>(t.stored_entries[0]), {}) &&
         WriteSparseTbFile(dir + "/" + signature + ".nbb", static_cast<uint64_t>(t.stored_entries[1]),
                           black_to_move);
}

// The lines of a run that begin a tablebase line.
std::vector<std::string> TablebaseLines(const EngineRun& run) {
  std::vector<std::string> lines;
  for (const std::string& line : SplitLines(Unprompted(run.out))) {
    if (line.rfind("1.", 0) == 0) lines.push_back(line);
  }
  return lines;
}

TEST(SixManTablebaseLine, FindsAPlantedMateAndPrintsNothingForAPawnOnRankOne) {
  BuildTbIndexTables();
  const std::string dir = MakeTempDir();
  // After 1. Ra8# Black is mated: the planted entry of krrknn with Black to move.
  const uint64_t mated = ComputeTbIndexKrrknnBlackToMove(ParseTbMen("Kg6 Ra8 Rb1"), ParseTbMen("Kh8 Nh1 Nh2"),
                                                         kTbNoEnPassant, 0);
  if (!WriteEmptySides(dir, "krrknn", {{mated, {static_cast<uint8_t>(-126)}}}) ||
      !WriteEmptySides(dir, "kqqkpp")) {
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "the file system refuses sparse files of 3 GB";
  }
  auto run = [&](const char* fen) {
    return RunEngine(std::string("egtb\nsetboard ") + fen + "\nquit\n", "", {}, dir);
  };
  const EngineRun mate = run("7k/8/6K1/8/8/8/7n/RR5n w - - 0 1");
  EXPECT_NE(Unprompted(mate.out).find("6 piece tablebase files found"), std::string::npos) << mate.out;
  EXPECT_EQ(TablebaseLines(mate), std::vector<std::string>{"1. Ra8#"}) << mate.out;
  // Black's pawn on a1 leaves the position without an index: no line. On a2 the drawn
  // table gives one.
  EXPECT_TRUE(TablebaseLines(run("4k3/8/8/8/8/1p6/8/p3K1QQ w - - 0 1")).empty());
  EXPECT_EQ(TablebaseLines(run("4k3/8/8/8/8/1p6/p7/4K1QQ w - - 0 1")).size(), 1u);
  std::filesystem::remove_all(dir);
}

}  // namespace
