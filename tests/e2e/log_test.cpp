// The "log" command through the real binary: the tail of the log, switching the log off
// and on again without losing the game in progress or any file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/test_support.h"

namespace {

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace

TEST(LogCommand, ShowsTheLastLinesAndSwitchesOff) {
  // A fresh log of three lines: the command line typed, its report, and "log 10" itself.
  EngineRun run = RunEngine(
      "log off\nlog on\nnoise 5\nlog 10\nlog 2 tail.txt\nlog 1 log.001\nlog off\nlog 3\nlog off\nlog\nlog x\nquit\n");
  EXPECT_TRUE(Contains(run.out, "White(1): noise 5\nnoise level set to 5.\nWhite(1): log 10\nWhite(1): ")) << run.out;
  EXPECT_EQ(ReadFileText(run.dir + "/tail.txt"), "White(1): log 10\nWhite(1): log 2 tail.txt\n");
  // The log itself is never written over.
  EXPECT_TRUE(Contains(run.out, "log.001 is a file Tavrok has open: nothing is written to it.\n")) << run.out;
  // "log off" deletes the log; without one, reading it or switching it off is reported.
  EXPECT_FALSE(Exists(run.dir + "/log.001"));
  EXPECT_TRUE(Exists(run.dir + "/game.001"));
  EXPECT_TRUE(Contains(run.out, "White(1): no log file is open.\nWhite(1): no log file is open.\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "White(1): usage:  log on|off|n [filename]\n"
                                "White(1): usage:  log on|off|n [filename]\n"))
      << run.out;

  EngineRun unwritable = RunEngine("log 5 nodir/x\nquit\n");
  EXPECT_TRUE(Contains(unwritable.out, "unable to open nodir/x for write.\n")) << unwritable.out;
}

TEST(LogCommand, OnKeepsTheGameInProgressAndEveryFile) {
  EngineRun run = RunEngine(
      "xboard\nforce\ne4\ne5\nlog off\nlog on\nNf3\nNc6\nlog on\nBb5\nsavegame g.pgn\nquit\n");
  // After "log off" the log comes back beside the game's record; a second "log on" opens
  // the next pair, whose record takes the moves over. The first pair stays as it was.
  EXPECT_TRUE(Exists(run.dir + "/log.001"));
  EXPECT_EQ(ReadFileText(run.dir + "/game.001"), "       e4\n       e5\n      Nf3\n      Nc6\n");
  EXPECT_TRUE(Contains(ReadFileText(run.dir + "/log.001"), "Nf3")) << ReadFileText(run.dir + "/log.001");
  EXPECT_EQ(ReadFileText(run.dir + "/game.002"), "       e4\n       e5\n      Nf3\n      Nc6\n      Bb5\n");
  EXPECT_TRUE(Contains(ReadFileText(run.dir + "/g.pgn"), "1. e4 e5 2. Nf3 Nc6 3. Bb5 *")) << ReadFileText(run.dir + "/g.pgn");
}

TEST(LogCommand, OnWithEveryNumberTakenKeepsTheFilesAndWarns) {
  std::string dir = MakeTempDir();
  for (int n = 1; n <= 300; n++) {
    char name[32];
    std::snprintf(name, sizeof name, "/log.%03d", n);
    WriteFileText(dir + name, "old\n");
  }
  EngineRun run = RunEngine("xboard\nforce\ne4\nlog on\ne5\nsavegame g.pgn\nquit\n", "", {}, dir);
  EXPECT_TRUE(Contains(run.out, "WARNING: log numbers 1 to 300 are all in use in " + dir +
                                    "; no log or game file is kept.\n"))
      << run.out;
  EXPECT_EQ(ReadFileText(dir + "/log.001"), "old\n");
  EXPECT_EQ(ReadFileText(dir + "/log.300"), "old\n");
  EXPECT_FALSE(Exists(dir + "/game.001"));
  EXPECT_TRUE(Contains(ReadFileText(dir + "/g.pgn"), "1. e4 e5 *")) << ReadFileText(dir + "/g.pgn");
}

TEST(LogCommand, ActsOnTheOpenLogWhateverLogpathSaysSince) {
  // "logpath" at the console is reported and changes the path all the same; the log
  // opened at start-up stays the one that "log" reads, deletes and brings back.
  const std::string dir = MakeTempDir();
  ASSERT_EQ(mkdir((dir + "/other").c_str(), 0755), 0);
  WriteFileText(dir + "/other/log.001", "another program's\n");
  EngineRun run = RunEngine("noise 5\nlogpath other\nlog 3\nlog off\nlog on\nlog 1\nquit\n", "", {}, dir);
  // The tail of the open log: the reported line, its report and "log 3" itself.
  EXPECT_TRUE(Contains(run.out,
                       "White(1): White(1): logpath other\nERROR -- this must be used on command line only\n"
                       "White(1): log 3\nWhite(1): "))
      << run.out;
  EXPECT_FALSE(Contains(run.out, "another program's")) << run.out;
  EXPECT_EQ(ReadFileText(dir + "/other/log.001"), "another program's\n");
  // Back beside the game's record, the log holds what came after "log on".
  EXPECT_TRUE(Contains(run.out, "White(1): log 1\nWhite(1): ")) << run.out;
  EXPECT_EQ(ReadFileText(dir + "/log.001").rfind("White(1): log 1\n", 0), 0u)
      << ReadFileText(dir + "/log.001");
  EXPECT_FALSE(Exists(dir + "/other/game.001"));
}
