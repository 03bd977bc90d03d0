// The block cache and the value probe, on files written into a temporary directory.
#include "tablebase/cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/tb_encoder.h"
#include "support/test_support.h"
#include "tablebase/register.h"

namespace {

constexpr int kKqk = 5;       // 25629 entries for side 0: three full blocks and 1053 bytes
constexpr int kKrnknn = 151;  // 16-bit entries, 2723107830 for side 0, one part
constexpr int kKppkp = 36;
constexpr int kKrrbkp = 364;  // split, byte entries; the last part of side 0 holds 17570368
constexpr uint64_t kKqkEntries = 25629;

class TbCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempDir(); }
  void TearDown() override {
    AttachTbCacheBuffer(nullptr, 0);
    InitTablebases(nullptr);
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Register() { InitTablebases(dir_.c_str()); }
  void Attach(int64_t size) {
    memory_.assign(static_cast<size_t>(size), 0xEE);
    AttachTbCacheBuffer(memory_.data(), size);
  }
  // kqk.nbw with byte 0 of block b set to marker + b, the rest `fill`.
  void WriteKqk(int marker, uint8_t fill = 0) {
    std::vector<uint8_t> bytes(kKqkEntries, fill);
    for (int b = 0; b < 4; b++) bytes[b * 8192] = static_cast<uint8_t>(marker + b);
    ASSERT_TRUE(WriteTbFileBytes(Path("kqk.nbw"), bytes));
  }
  std::string dir_;
  std::vector<uint8_t> memory_;
};

TEST_F(TbCacheTest, StoredBytesAndWideEntriesDecodeToValues) {
  std::vector<uint8_t> bytes(kKqkEntries, 0);
  const int8_t stored[] = {126, 1, -1, -126, -127, -128, 0, 127};
  for (int i = 0; i < 8; i++) bytes[i] = static_cast<uint8_t>(stored[i]);
  ASSERT_TRUE(WriteTbFileBytes(Path("kqk.nbw"), bytes));
  const uint64_t far_entry = (uint64_t{1} << 31) + 12345;  // at a file offset past 4 GB
  const bool sparse = WriteSparseTbFile(Path("krnknn.nbw"), 2723107830ull * 2,
                                        {{5 * 2, {0x10, 0x80}}, {far_entry * 2, {0x34, 0x12}}});
  Register();
  Attach(1 << 20);
  const int32_t values[] = {32766, 32641, -32641, -32766, -32640, 32640, 0, kTbNoValue};
  for (int i = 0; i < 8; i++) EXPECT_EQ(ProbeTbValue(kKqk, 0, i), values[i]) << "byte " << int(stored[i]);
  EXPECT_EQ(ProbeTbValue(kKqk, 0, kKqkEntries), kTbNoValue);  // past the stored count: not read
  EXPECT_TRUE(IsTbSideAvailable(kKqk, 0));
  if (!sparse) GTEST_SKIP() << "the file system refuses a sparse file of 5 GB";
  EXPECT_EQ(ProbeTbValue(kKrnknn, 0, 5), -32752);
  EXPECT_EQ(ProbeTbValue(kKrnknn, 0, far_entry), 0x1234);
  EXPECT_EQ(ProbeTbValue(kKrnknn, 0, far_entry + 1), 0);
}

TEST_F(TbCacheTest, AnEmptyOrTooSmallCacheAnswersNothing) {
  WriteKqk(10);
  Register();
  for (int64_t size : {0, 31, 32, 8259}) {
    Attach(size);
    EXPECT_EQ(tb_cache_slot_count, 0) << size;
    EXPECT_EQ(ProbeTbValue(kKqk, 0, 0), kTbNoValue) << size;
  }
  EXPECT_EQ(AttachTbCacheBuffer(memory_.data(), 31), 0);
  EXPECT_EQ(AttachTbCacheBuffer(memory_.data(), 32), 1);
  Attach(8260);  // one slot: each probe of another block reads that block
  EXPECT_EQ(tb_cache_slot_count, 1);
  for (int round = 0; round < 2; round++)
    for (int b = 0; b < 4; b++) EXPECT_EQ(ProbeTbValue(kKqk, 0, b * 8192), 32640 + 10 + b);
}

TEST_F(TbCacheTest, ReadsEachBlockOnceAndReplacesTheLeastRecentlyUsed) {
  WriteKqk(10);
  Register();
  Attach(2 * 8260);
  auto probe = [](int block) { return ProbeTbValue(kKqk, 0, block * 8192) - 32640; };
  EXPECT_EQ(probe(0), 10);
  EXPECT_EQ(probe(1), 11);
  EXPECT_EQ(probe(0), 10);
  EXPECT_EQ(probe(2), 12);  // replaces block 1
  WriteKqk(20);             // cached blocks keep the bytes they read
  EXPECT_EQ(probe(0), 10);
  EXPECT_EQ(probe(2), 12);
  EXPECT_EQ(probe(1), 21);  // read again, replacing block 0
  EXPECT_EQ(probe(0), 20);
  ResetTbBlockCache();
  EXPECT_EQ(probe(2), 22);
}

TEST_F(TbCacheTest, APartThatCannotBeReadIsForgotten) {
  WriteKqk(10);
  Register();
  Attach(1 << 20);
  std::filesystem::remove(Path("kqk.nbw"));
  EXPECT_EQ(ProbeTbValue(kKqk, 0, 0), kTbNoValue);
  EXPECT_FALSE(IsTbSideAvailable(kKqk, 0));
  WriteKqk(10);  // not opened again until the next initialisation
  EXPECT_EQ(ProbeTbValue(kKqk, 0, 0), kTbNoValue);
  Register();
  Attach(1 << 20);
  EXPECT_EQ(ProbeTbValue(kKqk, 0, 0), 32650);
}

// Only a regular file is read: a device would answer its own bytes as values.
TEST_F(TbCacheTest, APartReplacedByADirectoryOrADeviceIsForgotten) {
  const std::function<void(const std::string&)> replacements[] = {
      [](const std::string& path) { std::filesystem::create_directory(path); },
      [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
  };
  for (const auto& replace : replacements) {
    WriteKqk(10);
    Register();
    Attach(1 << 20);
    std::filesystem::remove(Path("kqk.nbw"));
    replace(Path("kqk.nbw"));
    EXPECT_EQ(ProbeTbValue(kKqk, 0, 0), kTbNoValue);
    EXPECT_FALSE(IsTbSideAvailable(kKqk, 0));
    std::filesystem::remove_all(Path("kqk.nbw"));
  }
}

TEST_F(TbCacheTest, ASlotNeverAnswersWithThePreviousBlocksBytes) {
  WriteKqk(10, 9);
  ASSERT_TRUE(WriteTbFileBytes(Path("krnknn.nbw"), {}));  // 16-bit parts have no size check
  // A compressed first part of a split side may have the last part's size: its last
  // block is short.
  const uint64_t last_part = 17570368;
  std::vector<uint8_t> part(last_part, 0);
  part[2143 * 8192 + 7000] = 3;
  ASSERT_TRUE(WriteTbFileBytes(Path("krrbkp.0.nbw.emd"), EncodeTbFile(part)));
  Register();
  ASSERT_TRUE(IsTbSideAvailable(kKrnknn, 0));
  ASSERT_TRUE(IsTbSideAvailable(kKrrbkp, 0));
  Attach(8260);
  EXPECT_EQ(ProbeTbValue(kKqk, 0, 7000), 32649);
  EXPECT_EQ(ProbeTbValue(kKrnknn, 0, 3), kTbNoValue);
  EXPECT_FALSE(IsTbSideAvailable(kKrnknn, 0));
  EXPECT_EQ(ProbeTbValue(kKrrbkp, 0, 2143 * 8192 + 7000), 32643);
  EXPECT_EQ(ProbeTbValue(kKrrbkp, 0, 2144 * 8192 + 7000), kTbNoValue);  // past the short block's 6720 bytes
  EXPECT_FALSE(IsTbSideAvailable(kKrrbkp, 0));
}

TEST_F(TbCacheTest, TheSevenKppkpPositionsHaveAFixedValue) {
  const uint64_t fixed[] = {56802428, 56811076, 56849992, 56858640, 59592489, 67775659, 71071628};
  std::map<uint64_t, std::vector<uint8_t>> planted;
  for (uint64_t index : fixed) planted[index] = {0x05, 0x05};  // this index and the next
  if (!WriteSparseTbFile(Path("kppkp.nbb"), 89391280, planted)) GTEST_SKIP() << "no sparse files here";
  Register();
  Attach(1 << 20);
  for (uint64_t index : fixed) {
    EXPECT_EQ(ProbeTbValue(kKppkp, 1, index), -32639) << index;
    EXPECT_EQ(ProbeTbValue(kKppkp, 1, index + 1), 32645) << index;
  }
}

}  // namespace
