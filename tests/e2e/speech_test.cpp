// Spoken moves through the real binary: the engine's mating move is played word by
// word through the wave player on PATH, whose output never reaches the engine's.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

TEST(Speech, TheEnginesMatingMoveIsHeardWordByWord) {
  std::string dir = MakeTempDir();
  mkdir((dir + "/Sounds").c_str(), 0755);
  mkdir((dir + "/Sounds/Eng").c_str(), 0755);
  mkdir((dir + "/bin").c_str(), 0755);
  for (const char* word : {"Rook", "afrom", "8to", "Checkmate", "Takes", "King"})
    WriteFileText(dir + "/Sounds/Eng/" + std::string(word) + ".wav", "");
  WriteFileText(dir + "/bin/aplay",
                "#!/bin/sh\necho \"$2\" >> '" + dir + "/played'\necho player-noise\necho player-noise >&2\n");
  chmod((dir + "/bin/aplay").c_str(), 0755);
  // Ra8 is the only mate in one.
  EngineRun run = RunEngine("speech on\nsetboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\nsd 3\ngo\nquit\n", "",
                            {{"PATH", dir + "/bin:" + std::getenv("PATH")}}, dir);
  ASSERT_NE(run.out.find("White(1): Ra8#"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("player-noise"), std::string::npos) << run.out;
  EXPECT_EQ(run.err.find("player-noise"), std::string::npos) << run.err;
  // Every waited word is heard, in order; the rank word may be cut short before its
  // player starts.
  std::vector<std::string> played = SplitLines(ReadFileText(dir + "/played"));
  std::vector<std::string> waited;
  for (const std::string& file : played)
    if (file != "./Sounds/Eng/8to.wav") waited.push_back(file);
  EXPECT_EQ(waited, (std::vector<std::string>{"./Sounds/Eng/Rook.wav", "./Sounds/Eng/afrom.wav",
                                              "./Sounds/Eng/Checkmate.wav"}))
      << ReadFileText(dir + "/played");
}

}  // namespace
