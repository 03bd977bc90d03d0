// Six-man tables through the engine probe: sparse raw fixtures and a compressed part with
// a value planted at a position's index, read back at that position in both colourings.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/tb_encoder.h"
#include "support/tb_index_positions.h"
#include "tablebase/tb_probe_fixture.h"

namespace {

constexpr uint64_t kPartBytes = uint64_t{1} << 31;

class TbSixManProbeTest : public TbProbeFixture {
 protected:
  void SetUp() override {
    TbProbeFixture::SetUp();
    BuildTbIndexTables();
  }
  std::string PartName(int entry, int side, int part) const {
    std::string name = dir_ + "/" + tb_catalogue[entry].signature;
    if (tb_catalogue[entry].table_flags & kTbSplit) name += std::string(".") + "0123456789abcdefg"[part];
    return name + (side ? ".nbb" : ".nbw");
  }
  // Parts 0 to `count` - 1 of a split side, full and empty.
  bool WriteEmptyParts(int entry, int side, int count) {
    for (int part = 0; part < count; ++part) {
      if (!WriteSparseTbFile(PartName(entry, side, part), kPartBytes, {})) return false;
    }
    return true;
  }
  // The position as the engine sees it with the first side White, and with the colours
  // reversed (the board turned: the first side Black).
  std::vector<std::string> BothColourings(int entry, int side, const TbTestPosition& p) {
    const TbMaterial m = TbMaterialOf(entry);
    return {FormatTbFen(m, side, p), FormatTbFen(m, side, TurnTbBoard(m, p))};
  }
};

TEST_F(TbSixManProbeTest, SplitSideOfWideEntriesAnswersFromItsLastPart) {
  const int e = FindTbEntry("krbknp");
  const uint64_t stored = static_cast<uint64_t>(tb_catalogue[e].stored_entries[0]);
  const uint64_t part_entries = kPartBytes / 2;
  TbTestPosition top, low;
  const uint64_t index = FindLegalTbPositionAtOrBelow(e, 0, stored - 1, &top);
  ASSERT_NE(FindLegalTbPositionAtOrBelow(e, 0, 5000000, &low), kTbNoIndex);
  const int part = static_cast<int>(index / part_entries);
  ASSERT_EQ(part, 16);
  const uint64_t at = (index - part * part_entries) * 2;
  const int32_t value = 32000;  // a win in 766 moves, low byte first
  if (!WriteEmptyParts(e, 0, part) ||
      !WriteSparseTbFile(PartName(e, 0, part), (stored - part * part_entries) * 2, {{at, {0x00, 0x7D}}})) {
    GTEST_SKIP() << "the file system refuses sparse files of 2 GB";
  }
  EXPECT_EQ(Open(), 6);
  for (const std::string& fen : BothColourings(e, 0, top))
    EXPECT_EQ(Probe(fen), ScoreOfTbValue(value, 1)) << fen;
  for (const std::string& fen : BothColourings(e, 0, low)) {
    EXPECT_EQ(Probe(fen), side_draw_score[SetTestPosition(fen.c_str())]) << fen;
  }
  EXPECT_EQ(Probe(FormatTbFen(TbMaterialOf(e), 1, low)), kTbNoValue);  // no Black-to-move side
}

TEST_F(TbSixManProbeTest, ByteSideOfMoreThanTwoGigaEntriesIsOnePart) {
  const int e = FindTbEntry("kbnknn");
  ASSERT_EQ(tb_catalogue[e].table_flags & (kTbSplit | kTbWideEntries), 0);
  const uint64_t stored = static_cast<uint64_t>(tb_catalogue[e].stored_entries[0]);
  TbTestPosition top;
  const uint64_t index = FindLegalTbPositionAtOrBelow(e, 0, stored - 1, &top);
  ASSERT_GT(index, kPartBytes);
  if (!WriteSparseTbFile(PartName(e, 0, 0), stored, {{index, {100}}})) {
    GTEST_SKIP() << "the file system refuses a sparse file of 2.7 GB";
  }
  EXPECT_EQ(Open(), 6);
  for (const std::string& fen : BothColourings(e, 0, top))
    EXPECT_EQ(Probe(fen), ScoreOfTbValue(32740, 1)) << fen;
}

TEST_F(TbSixManProbeTest, CompressedLastPartOfASplitSide) {
  const int e = FindTbEntry("krrbkp");  // five parts of bytes; the last holds 17570368
  const uint64_t stored = static_cast<uint64_t>(tb_catalogue[e].stored_entries[0]);
  TbTestPosition top;
  const uint64_t index = FindLegalTbPositionAtOrBelow(e, 0, stored - 1, &top);
  const int part = static_cast<int>(index / kPartBytes);
  ASSERT_EQ(part, 4);
  std::vector<uint8_t> last(stored - part * kPartBytes, 0);
  last[index - part * kPartBytes] = static_cast<uint8_t>(-100);  // lost in 26 more moves
  if (!WriteEmptyParts(e, 0, part)) GTEST_SKIP() << "the file system refuses sparse files of 2 GB";
  ASSERT_TRUE(WriteTbFileBytes(PartName(e, 0, part) + ".emd", EncodeTbFile(last)));
  EXPECT_EQ(Open(), 6);
  for (const std::string& fen : BothColourings(e, 0, top))
    EXPECT_EQ(Probe(fen), ScoreOfTbValue(-100 - 32640, 1)) << fen;
}

// kpppkp's side 0 stores 1196632735 entries: the legal en-passant position numbered
// 1196632734 is read, the one numbered 1196632735 gets no value.
TEST_F(TbSixManProbeTest, KpppkpEnPassantPositionsPastTheStoredCountGetNoValue) {
  const int e = FindTbEntry("kpppkp");
  const uint64_t stored = static_cast<uint64_t>(tb_catalogue[e].stored_entries[0]);
  const char* last_stored = "k2K4/8/8/5Pp1/7P/8/4P3/8 w - g6 0 1";
  const char* past_stored = "k2K4/8/8/6Pp/7P/8/4P3/8 w - h6 0 1";
  if (!WriteSparseTbFile(PartName(e, 0, 0), stored, {{stored - 1, {1}}})) {
    GTEST_SKIP() << "the file system refuses a sparse file of 1.2 GB";
  }
  EXPECT_EQ(Open(), 6);
  EXPECT_EQ(Probe(last_stored), ScoreOfTbValue(32641, 1));
  EXPECT_EQ(Probe(past_stored), kTbNoValue);
  EXPECT_EQ(Probe("k2K4/8/8/6Pp/7P/8/4P3/8 w - - 0 1"), side_draw_score[1]);  // without the capture
}

}  // namespace
