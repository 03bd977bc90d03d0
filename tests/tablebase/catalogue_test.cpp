// The catalogue's fixed rows: generated, in their order, with consistent flags.
#include "tablebase/catalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/tb_index_positions.h"

namespace {

TEST(TbCatalogueTest, GeneratedSourcesMatchTheirGenerator) {
  std::string command = std::string(TAVROK_TBGEN) + " --check " + TAVROK_SOURCE_DIR + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  // Reads to the end of the output before closing, so the generator is never cut off while writing
  // and its full report can go into the failure message.
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  EXPECT_EQ(pclose(pipe), 0) << out << "rerun: tavrok_tbgen " << TAVROK_SOURCE_DIR;
}

TEST(TbCatalogueTest, EntriesRunInBlocksByMen) {
  EXPECT_STREQ(tb_catalogue[0].signature, "kk");
  EXPECT_EQ(tb_catalogue[0].table_id, 0);
  // The rows pin both ends of several blocks, so an inserted or dropped table shows up as a shift:
  // 1 and 5 bound the three-man tables, 6 and 35 the four-man ones, 36 and 145 the five-man ones.
  const struct {
    int entry;
    const char* signature;
  } kBlockStarts[] = {
      {1, "kpk"},      {5, "kqk"},      {6, "kpkp"},     {20, "kqkq"},    {21, "kppk"},    {35, "kqqk"},
      {36, "kppkp"},   {110, "kqqkq"},  {111, "kpppk"},  {145, "kqqqk"},  {146, "knnknn"}, {180, "kbnkbn"},
      {186, "krnkbn"}, {200, "kqrkqb"}, {201, "kppkpp"}, {265, "kqqkqp"}, {266, "knnnkn"}, {330, "krbnkn"},
      {346, "kpppkp"}, {380, "kqqqkp"}, {381, "kpppkn"}, {440, "kqqpkq"},
  };
  for (const auto& row : kBlockStarts) {
    EXPECT_STREQ(tb_catalogue[row.entry].signature, row.signature);
  }
  for (int e = 1; e < kTbCatalogueEntries; ++e) {
    EXPECT_EQ(tb_catalogue[e].table_id, e);
    // Each letter is one man, kings included: "kqqk" has 4.
    int men = static_cast<int>(std::string(tb_catalogue[e].signature).size());
    EXPECT_EQ(men, e <= 5 ? 3 : e <= 35 ? 4 : e <= 145 ? 5 : 6) << e;
    EXPECT_NE(tb_catalogue[e].index_fn[0], nullptr);
    EXPECT_NE(tb_catalogue[e].index_fn[1], nullptr);
    // These pointers must still be null, so the check relies on nothing earlier in the process
    // having set them.
    EXPECT_EQ(tb_catalogue[e].part_path[0][0], nullptr);
    EXPECT_EQ(tb_catalogue[e].cache_buckets[1], nullptr);
  }
}

// Colour-symmetric tables hold the same men on both sides (kpkp, stored twice, apart);
// split sides fit in 17 parts, and only tables of six men are split or 16-bit.
TEST(TbCatalogueTest, FlagsAgreeWithTheMaterial) {
  for (int e = 1; e < kTbCatalogueEntries; ++e) {
    const TableDescriptor& t = tb_catalogue[e];
    std::string sig = t.signature;
    // The search starts at 1 to skip the first king. For "krbknp" it finds 3 and compares "rb"
    // with "np"; for "kqkq" it finds 2 and compares "q" with "q".
    size_t second_king = sig.find('k', 1);
    bool same_men = sig.substr(1, second_king - 1) == sig.substr(second_king + 1);
    EXPECT_EQ((t.table_flags & kTbColourSymmetric) != 0, same_men && sig != "kpkp") << sig;
    if (t.table_flags & kTbColourSymmetric) {
      EXPECT_EQ(t.stored_entries[0], t.stored_entries[1]) << sig;
    }
    if (e < kTbFirstSixManEntry) {
      // With the symmetry bit masked out, no other flag may remain on a table below six men.
      EXPECT_EQ(t.table_flags & ~kTbColourSymmetric, 0) << sig;
    }
    int width = (t.table_flags & kTbWideEntries) ? 2 : 1;
    for (int side = 0; side < 2; ++side) {
      // A part holds 2^31 bytes, so entries are first turned into bytes. The quotient is rounded
      // down and one added for the remainder; the 64-bit 1 keeps the shift from overflowing an
      // int.
      int64_t parts = t.stored_entries[side] * width / (int64_t{1} << 31) + 1;
      if (t.table_flags & kTbSplit) {
        EXPECT_LE(parts, 17) << sig << " side " << side;
      }
    }
  }
  // This table reaches the limit exactly: 17652988800 entries of two bytes are 35305977600 bytes,
  // 16 full parts and a rest, hence 17.
  const TableDescriptor& krbknp = tb_catalogue[FindTbEntry("krbknp")];
  EXPECT_EQ(krbknp.table_flags, kTbWideEntries | kTbSplit);
  EXPECT_EQ(krbknp.stored_entries[0] * 2 / (int64_t{1} << 31) + 1, 17);
}

TEST(TbCatalogueTest, StoredCounts) {
  // Counts are entries, not bytes, and need 64 bits: several exceed 2^32.
  const struct {
    const char* signature;
    int64_t side0, side1;
  } kStored[] = {
      {"kqk", 25629, 28644},
      {"kpk", 81664, 84012},
      {"kppkp", 84219361, 89391280},
      {"kppkpp", 1917741812, 1917741812},
      {"kpppkp", 1196632735, 1349124426},
      {"krppkp", 4929998839, 5271860528},
      {"krbknp", 17652988800, 0},
  };
  for (const auto& row : kStored) {
    const TableDescriptor& t = tb_catalogue[FindTbEntry(row.signature)];
    EXPECT_EQ(t.stored_entries[0], row.side0) << row.signature;
    // A zero in the row marks a count that is not compared, as for krbknp's second side.
    if (row.side1) {
      EXPECT_EQ(t.stored_entries[1], row.side1) << row.signature;
    }
  }
}

}  // namespace
