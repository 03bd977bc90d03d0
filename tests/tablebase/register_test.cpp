// Registration: which file names are tried, the directory list, parts across
// directories, the material lookup and the men count of the largest table. (Files that
// end the process are tested through the binary, in tests/e2e.)
#include "tablebase/register.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/tb_encoder.h"
#include "support/test_support.h"
#include "tablebase/cache.h"

namespace {

constexpr int kKqk = 5, kKbkb = 11, kKqkr = 19, kKqqqk = 145, kKnnknn = 146, kKrnknn = 151, kKrbknp = 228;

class TbRegisterTest : public ::testing::Test {
 protected:
  void SetUp() override { root_ = MakeTempDir(); }
  void TearDown() override {
    InitTablebases(nullptr);
    std::filesystem::remove_all(root_);
  }
  std::string Dir(const std::string& name) {
    std::string dir = root_ + "/" + name;
    std::filesystem::create_directories(dir);
    return dir;
  }
  // A file of the right size for a raw side of a byte table, without writing its bytes.
  void WriteRawSide(const std::string& dir, const char* name, int table, int side) {
    ASSERT_TRUE(WriteSparseTbFile(dir + "/" + name, tb_catalogue[table].stored_entries[side], {}));
  }
  void WriteEmpty(const std::string& dir, const std::string& name) {
    ASSERT_TRUE(WriteTbFileBytes(dir + "/" + name, {}));
  }
  const char* PathOf(int table, int side, int part = 0) { return tb_catalogue[table].part_path[side][part]; }
  std::string root_;
};

TEST_F(TbRegisterTest, NameFormsAreTriedInOrder) {
  const std::vector<uint8_t> kqkr_black =
      EncodeTbFile(std::vector<uint8_t>(tb_catalogue[kKqkr].stored_entries[1], 0));
  const char* forms[] = {"kqkr.nbb", "kqkr.nbb.emd", "kqkr_nbb.emd", "kqkr_nbb_emd", "kqkrnbb.emd"};
  for (int first = 0; first < 5; first++) {
    const std::string dir = Dir("forms" + std::to_string(first));
    for (int form = first; form < 5; form++) {
      if (form == 0)
        WriteRawSide(dir, forms[0], kKqkr, 1);
      else
        ASSERT_TRUE(WriteTbFileBytes(dir + "/" + forms[form], kqkr_black));
    }
    EXPECT_EQ(InitTablebases(dir.c_str()), 4);
    ASSERT_NE(PathOf(kKqkr, 1), nullptr);
    EXPECT_EQ(std::string(PathOf(kKqkr, 1)), dir + "/" + forms[first]);
    EXPECT_EQ(PathOf(kKqkr, 0), nullptr);
    EXPECT_EQ(tb_catalogue[kKqkr].part_decoder[1][0] != nullptr, first > 0);
    if (first > 0) {
      EXPECT_GT(tb_bytes_allocated, static_cast<int64_t>(sizeof(BlockDecoder)));
    }
  }
  // No short form beyond the first 110 tables, and no Black side of a colour-symmetric table.
  const std::string dir = Dir("ignored");
  WriteEmpty(dir, "knnknnnbw.emd");
  WriteRawSide(dir, "kbkb.nbb", kKbkb, 1);
  EXPECT_EQ(InitTablebases(dir.c_str()), 0);
}

TEST_F(TbRegisterTest, DirectoriesAreSearchedInListOrder) {
  const std::string a = Dir("a"), b = Dir("b"), c = Dir("c");
  WriteRawSide(a, "kqk.nbw", kKqk, 0);
  WriteRawSide(b, "kqk.nbw", kKqk, 0);
  WriteRawSide(b, "kqk.nbb", kKqk, 1);
  WriteRawSide(c, "kqqqk.nbw", kKqqqk, 0);
  const std::string list = a + ";" + b + "," + c;
  EXPECT_EQ(InitTablebases(list.c_str()), 5);
  EXPECT_EQ(std::string(PathOf(kKqk, 0)), a + "/kqk.nbw");
  EXPECT_EQ(std::string(PathOf(kKqk, 1)), b + "/kqk.nbb");
  EXPECT_EQ(std::string(PathOf(kKqqqk, 0)), c + "/kqqqk.nbw");
  const std::string reversed = c + ";" + b + ";" + a;
  EXPECT_EQ(InitTablebases(reversed.c_str()), 5);
  EXPECT_EQ(std::string(PathOf(kKqk, 0)), b + "/kqk.nbw");

  // An empty element is the current directory, names without a separator.
  ASSERT_EQ(chdir(c.c_str()), 0);
  const std::string with_empty = a + ";;" + b;
  EXPECT_EQ(InitTablebases(with_empty.c_str()), 5);
  EXPECT_EQ(std::string(PathOf(kKqqqk, 0)), "kqqqk.nbw");
  EXPECT_EQ(InitTablebases(""), 5);
  EXPECT_EQ(PathOf(kKqk, 0), nullptr);
  ASSERT_EQ(chdir(root_.c_str()), 0);

  // A second initialisation over directories without tables forgets everything.
  EXPECT_EQ(InitTablebases(Dir("empty").c_str()), 0);
  EXPECT_FALSE(IsTbSideAvailable(kKqqqk, 0));
}

TEST_F(TbRegisterTest, PartsStopAtTheFirstMissingOneInEachDirectory) {
  const std::string a = Dir("a"), b = Dir("b");
  auto part = [](int i) {
    return std::string("krbknp.") + static_cast<char>(i < 10 ? '0' + i : 'a' + i - 10) + ".nbw";
  };
  WriteEmpty(a, part(0));
  WriteEmpty(a, part(1));
  WriteEmpty(a, part(3));  // never reached from a: part 2 is missing there
  for (int i = 0; i < 17; i++) WriteEmpty(b, part(i));
  EXPECT_EQ(InitTablebases(a.c_str()), 6);
  EXPECT_NE(PathOf(kKrbknp, 0, 1), nullptr);
  EXPECT_EQ(PathOf(kKrbknp, 0, 3), nullptr);
  const std::string list = a + ";" + b;
  EXPECT_EQ(InitTablebases(list.c_str()), 6);
  EXPECT_EQ(std::string(PathOf(kKrbknp, 0, 1)), a + "/" + part(1));
  EXPECT_EQ(std::string(PathOf(kKrbknp, 0, 3)), b + "/" + part(3));
  EXPECT_EQ(std::string(PathOf(kKrbknp, 0, 16)), b + "/krbknp.g.nbw");
  EXPECT_EQ(PathOf(kKrbknp, 0, 17), nullptr);
}

TEST_F(TbRegisterTest, MaterialLookupAnswersTheTableAndItsColours) {
  const std::string dir = Dir("tables");
  WriteRawSide(dir, "kqkr.nbw", kKqkr, 0);
  WriteRawSide(dir, "kbkb.nbw", kKbkb, 0);
  WriteEmpty(dir, "krnknn.nbb");
  EXPECT_EQ(InitTablebases(dir.c_str()), 6);
  auto find = [](std::vector<int32_t> c) {
    TbMenCounts counts{};
    for (size_t i = 0; i < c.size(); i++) counts.counts[i] = c[i];
    return FindTbByMaterial(counts);
  };
  //           White P  N  B  R  Q  Black P  N  B  R  Q
  EXPECT_EQ(find({0, 0, 0, 0, 1, 0, 0, 0, 1, 0}), kKqkr);
  EXPECT_EQ(find({0, 0, 0, 1, 0, 0, 0, 0, 0, 1}), -kKqkr);
  EXPECT_EQ(find({0, 0, 1, 0, 0, 0, 0, 1, 0, 0}), kKbkb);
  EXPECT_EQ(find({0, 2, 0, 0, 0, 0, 1, 0, 1, 0}), -kKrnknn);
  EXPECT_EQ(find({4, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0);  // four of a kind: no table
  EXPECT_EQ(find({0, 0, 0, 0, 5, 0, 0, 0, 0, 0}), 0);  // more men than the tree holds
  EXPECT_EQ(find({1, 1, 1, 1, 0, 0, 0, 0, 0, 1}), 0);
  EXPECT_TRUE(IsTbSideAvailable(kKbkb, 1));  // read from side 0
  EXPECT_FALSE(IsTbSideAvailable(kKqkr, 1));
  EXPECT_FALSE(IsTbSideAvailable(kKrnknn, 0));

  int32_t counts[5];
  EXPECT_STREQ(ParseSideMaterial(counts, "qrbnpk"), "k");
  EXPECT_EQ(std::vector<int32_t>(counts, counts + 5), (std::vector<int32_t>{1, 1, 1, 1, 1}));
  EXPECT_STREQ(ParseSideMaterial(counts, "pp"), "");
  EXPECT_EQ(counts[0], 2);
}

}  // namespace
