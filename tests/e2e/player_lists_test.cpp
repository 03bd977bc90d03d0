// Player lists through the real binary: "list" replies, and what "name" does with a
// special player's book and personality file.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

TEST(ListCommand, AddsRemovesAndShowsNames) {
  EngineRun run = RunEngine(
      "list GM +smith +smith\nlist GM -smith\nlist GM\nlist GM -nobody\nlist P +x\nlist C frank\n"
      "list IM +a +b clear +c\nlist IM\nquit\n");
  EXPECT_TRUE(Contains(run.out,
                       "smith added to GM list.\n"
                       "Warning: smith is already in GM list.\n"
                       "smith added to GM list.\n"
                       "White(1): smith removed from GM list.\n"
                       "White(1): GM List:\n"
                       "smith\n"
                       "White(1): White(1): usage:  list AK|B|C|GM|IM|P|SP +name1 -name2 etc\n"
                       "White(1): error, name must be preceeded by +/- flag.\n"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "c added to IM list.\nWhite(1): IM List:\nc\nWhite(1): ")) << run.out;
}

TEST(ListCommand, SpecialPlayerFilesComeAndGoWithTheName) {
  std::string dir = MakeTempDir();
  WriteFileText(dir + "/main.bin", "");
  WriteFileText(dir + "/aggressive.vtx", "evaluation 3 333\n");
  EngineRun run = RunEngine(
      "list SP +bob book main personality aggressive\nlist SP\n"
      "list SP +al book nobook personality aggressive +cy\nlist SP\n"
      "list SP -bob +dan\nlist SP\nlist SP +eve -eve book main\nlist SP +fay\nlist SP\nquit\n",
      "", {}, dir);
  EXPECT_TRUE(Contains(run.out, "SP List:\nbob  book=" + dir + "/main.bin  personality=./aggressive.vtx\n"))
      << run.out;
  // A file that cannot be opened drops the rest of the command.
  EXPECT_TRUE(Contains(run.out, "ERROR  book file " + dir + "/nobook.bin can not be opened\n")) << run.out;
  EXPECT_FALSE(Contains(run.out, "cy added")) << run.out;
  // A removed special player's files leave with the name: dan takes bob's slot bare.
  EXPECT_TRUE(Contains(run.out, "SP List:\ndan\nal\n")) << run.out;
  // Nor does a book named after the name left again in the same command.
  EXPECT_TRUE(Contains(run.out, "eve removed from SP list.\nerror, name must be preceeded by +/- flag.\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "SP List:\ndan\nal\nfay\n")) << run.out;
}

TEST(NameCommand, LoadsASpecialPlayersPersonalityAndReportsAMissingBook) {
  std::string dir = MakeTempDir();
  WriteFileText(dir + "/main.bin", "");
  WriteFileText(dir + "/aggressive.vtx", "evaluation 3 333\n");
  EngineRun run = RunEngine(
      "list SP +bob book main personality aggressive\n!rm main.bin\nname Bob\npersonality save after\nquit\n", "",
      {}, dir);
  EXPECT_TRUE(Contains(run.out,
                       "Tavrok 30.0 vs Bob\n"
                       "playing a special player!\n"
                       "Error!  unable to open " + dir + "/main.bin for player bob.\n"
                       "Loading personality file ./aggressive.vtx\n"))
      << run.out;
  EXPECT_TRUE(Contains(ReadFileText(dir + "/after.vtx"), "evaluation   3     333\n"));
}
