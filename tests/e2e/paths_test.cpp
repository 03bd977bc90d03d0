// The path commands through the real binary: which setting a word sets, the list form,
// and paths too long for a setting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/test_support.h"

TEST(PathCommands, SetOnlyTheSettingTheirFullNameNames) {
  std::string dir = MakeTempDir();
  const std::string too_long = "sub/" + std::string(124, 'x');  // 128 characters
  const std::string longest = "sub/" + std::string(123, 'y');   // 127 characters
  ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir + "/" + longest).c_str(), 0755), 0);
  EngineRun run = RunEngine(
      // A shortened word naming no setting, and a list for the personality directory, set nothing.
      "bookp x\nperspath (a;b)\npersonality save p1\nlist SP +al book main\n"
      "perspath sub\npersonality save p2\n"
      "perspath " + too_long + "\npersonality save p3\n"
      "perspath=" + longest + "\npersonality save p4\nquit\n",
      "", {}, dir);
  EXPECT_TRUE(Contains(run.out, "saving personality to file \"./p1.vtx\"\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "ERROR  book file " + dir + "/main.bin can not be opened\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "saving personality to file \"sub/p2.vtx\"\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "ERROR -- a path holds at most 127 characters; this one is not used\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "saving personality to file \"sub/p3.vtx\"\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "saving personality to file \"" + longest + "/p4.vtx\"\n")) << run.out;
}
