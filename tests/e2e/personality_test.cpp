// Evaluation terms and personality files through the real binary: the replies of
// "evaluation", the saved format, exact reloading, and personality files that stay
// inside themselves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// The saved line of one slot, "evaluation %3d ..." without its line feed, or "".
std::string SavedLine(const std::string& file_text, int slot) {
  char head[32];
  std::snprintf(head, sizeof head, "evaluation %3d ", slot);
  for (const std::string& line : SplitLines(file_text))
    if (line.rfind(head, 0) == 0) return line;
  return "";
}

// "evaluation 32 ..." with 64 distinct values typed a8 first: a8 gets 0, h8 7, a1 56.
std::string DistinctSquareValues() {
  std::string values;
  for (int i = 0; i < 64; i++) {
    values += ' ';
    values += std::to_string(i);
  }
  return values;
}

}  // namespace

TEST(EvaluationCommand, RepliesAndRefusals) {
  EngineRun run = RunEngine(
      "evaluation 1 100 200\nevaluation 1\nevaluation 33 1 2 3 4 5 6 7\n"
      "evaluation 1 0\nevaluation 300 5\nevaluation 10 5\nevaluation 2 310\n"
      "personality save after\nquit\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Contains(run.out,
                       "this eval term requires exactly 1 value.\n"
                       "White(1): this eval term requires exactly 1 value.\n"
                       "White(1): this eval term (connected passed pawn [rank]     [33]) requires exactly 8 values.\n"))
      << run.out;
  // A pawn value of 0 is refused and reported, never shown as a change.
  EXPECT_TRUE(Contains(run.out, "ERROR.  The pawn value can not be 0.\n")) << run.out;
  EXPECT_FALSE(Contains(run.out, "new:0")) << run.out;
  // Beyond the table and a section header hold no value to set.
  EXPECT_TRUE(Contains(run.out, "ERROR.  300 is no evaluation term with a value.\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "ERROR.  10 is no evaluation term with a value.\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "knight value                     old:300  new:310\n")) << run.out;
  const std::string saved = ReadFileText(run.dir + "/after.vtx");
  EXPECT_EQ(SavedLine(saved, 1), "evaluation   1     100");
  EXPECT_EQ(SavedLine(saved, 2), "evaluation   2     310");
  EXPECT_EQ(SavedLine(saved, 33), "evaluation  33 0 -6 -6 0 10 48 72 0 ");
}

TEST(EvaluationCommand, SquareTablesAreTypedRankEightFirstAndMirroredForBlack) {
  // A knight on b1 against one on b8, colours and side to move mirrored: the scores are
  // opposite only when Black's copy of the changed table follows White's.
  const std::string change = "evaluation 52" + DistinctSquareValues() + "\n";
  const std::string white = "setboard 4k3/p7/8/8/8/8/P7/1N2K3 w\nscore\n";
  const std::string black = "setboard 1n2k3/p7/8/8/8/8/P7/4K3 b\nscore\n";
  EngineRun run = RunEngine(change + white + black + "evaluation list\nquit\n");
  std::vector<std::string> totals;
  for (const std::string& line : SplitLines(run.out))
    if (line.find("total evaluation....") != std::string::npos) totals.push_back(line);
  ASSERT_EQ(totals.size(), 2u) << run.out;
  // The knight's square gives 0.57 for either colour.
  EXPECT_EQ(totals[0], "total evaluation....................   3.57");
  EXPECT_EQ(totals[1], "total evaluation....................  -3.57");
  // The typed order is the order shown: rank 8 on the first row.
  EXPECT_TRUE(Contains(run.out,
                       " 52  knight piece/square table       \n"
                       "      0   1   2   3   4   5   6   7  | 8\n"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "     56  57  58  59  60  61  62  63  | 1\n")) << run.out;
}

TEST(PersonalityFiles, SaveWritesTheFormatAndReloadsExactly) {
  EngineRun defaults = RunEngine("personality save plain\nevaluation save terms\nquit\n");
  const std::string plain = ReadFileText(defaults.dir + "/plain.vtx");
  const std::vector<std::string> lines = SplitLines(plain);
  ASSERT_EQ(lines.size(), 93u) << plain;
  EXPECT_EQ(lines[0], "# Tavrok v30.0 personality file");
  EXPECT_EQ(lines[1], "extension/onerep      0.75");
  EXPECT_EQ(lines[2], "extension/check       1.00");
  EXPECT_EQ(lines[6], "selective             2 3");
  EXPECT_EQ(lines[7], "evaluation   1     100");
  EXPECT_EQ(plain.back(), '\n');
  EXPECT_TRUE(Contains(defaults.out, "saving personality to file \"" + std::string(".") + "/plain.vtx\"\n"))
      << defaults.out;
  // "evaluation save" writes only the term lines, then "exit" without a line feed.
  EXPECT_TRUE(Contains(defaults.out, "saving to file \"terms.vtx\"\n")) << defaults.out;
  const std::string terms = ReadFileText(defaults.dir + "/terms.vtx");
  EXPECT_EQ(terms, plain.substr(plain.find("evaluation ")) + "exit");

  // A term, an array, a square table and both null-move depths, saved and reloaded in a
  // fresh process, save to the same bytes.
  const std::string changes = "evaluation 3 333\nevaluation 35 1 2 3 4 5 6 7 8\nevaluation 32" +
                              DistinctSquareValues() + "\nselective 1 4\n";
  EngineRun first = RunEngine(changes + "personality save mine\nquit\n");
  const std::string saved = ReadFileText(first.dir + "/mine.vtx");
  EXPECT_EQ(SavedLine(saved, 32).substr(0, 30), "evaluation  32 0 1 2 3 4 5 6 7");
  const std::string fresh = MakeTempDir();
  WriteFileText(fresh + "/mine.vtx", saved);
  EngineRun second = RunEngine("personality load mine.vtx\npersonality save again\nquit\n", "", {}, fresh);
  EXPECT_TRUE(Contains(second.out, "Loading personality file ./mine.vtx\n")) << second.out;
  // Loading is quiet: no old/new lines, no extension or null-move reports.
  EXPECT_FALSE(Contains(second.out, "old:")) << second.out;
  EXPECT_FALSE(Contains(second.out, "null depth set")) << second.out;
  EXPECT_EQ(ReadFileText(fresh + "/again.vtx"), saved);
}

TEST(PersonalityFiles, AnExtensionOfFiftySavesAsTwoDecimalsAndLoadsBackAsFortyNine) {
  // 50/60 is 0.8333: written "0.83", which reads back as 49.8, truncated to 49 (0.82).
  EngineRun first = RunEngine("extensions check 0.834\npersonality save lossy\nquit\n");
  const std::string saved = ReadFileText(first.dir + "/lossy.vtx");
  EXPECT_EQ(SplitLines(saved)[2], "extension/check       0.83");
  EngineRun second = RunEngine("personality load lossy.vtx\npersonality save back\nquit\n", "", {}, first.dir);
  EXPECT_EQ(SplitLines(ReadFileText(first.dir + "/back.vtx"))[2], "extension/check       0.82");
}

TEST(PersonalityFiles, StayInsideThemselves) {
  std::string dir = MakeTempDir();
  // Its "exit" ends only the personality file: the rc file that loaded it goes on, and
  // so do lines a front end sent ahead.
  WriteFileText(dir + "/e.vtx", "evaluation 3 301\nexit\nevaluation 3 333\n");
  WriteFileText(dir + "/tavrok.rc", "personality load e.vtx\nevaluation 4 444\n");
  // Loading itself ends at the nesting limit, with a message.
  WriteFileText(dir + "/self.vtx", "personality load self.vtx\nevaluation 5 905\n");
  // The rest of a line cut at 511 characters never runs as a line of its own.
  WriteFileText(dir + "/long.vtx", "evaluation 2 302" + std::string(495, ' ') + "evaluation 1 111\n");
  EngineRun run = RunEngine(
      "xboard\nprotover 2\npersonality load e.vtx\nping 5\npersonality load self.vtx\n"
      "personality load long.vtx\npersonality save out\nquit\n",
      "", {}, dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Contains(run.out, "pong 5\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "Error (command files nested too deeply): ./self.vtx\n")) << run.out;
  const std::string saved = ReadFileText(dir + "/out.vtx");
  EXPECT_EQ(SavedLine(saved, 3), "evaluation   3     301");
  EXPECT_EQ(SavedLine(saved, 4), "evaluation   4     444");
  EXPECT_EQ(SavedLine(saved, 5), "evaluation   5     905");
  EXPECT_EQ(SavedLine(saved, 2), "evaluation   2     302");
  EXPECT_EQ(SavedLine(saved, 1), "evaluation   1     100");
}

TEST(PersonalityFiles, ALineTooLongToLoadBackIsReportedWhenSaved) {
  // The default line of slot 106 has 510 characters. Typed with the short command word,
  // two values of three digits more still fit a line; saved, the line has 514.
  EngineRun defaults = RunEngine("personality save plain\nquit\n");
  std::string line = SavedLine(ReadFileText(defaults.dir + "/plain.vtx"), 106);
  ASSERT_EQ(line.size(), 510u);
  line.replace(0, std::string("evaluation").size(), "ev");
  const size_t zero = line.find(" 0 2 ");
  ASSERT_NE(zero, std::string::npos);
  line.replace(zero, 5, " 100 102 ");
  ASSERT_LE(line.size(), 511u);
  EngineRun run = RunEngine(line + "\npersonality save wide\nquit\n");
  EXPECT_EQ(SavedLine(ReadFileText(run.dir + "/wide.vtx"), 106).size(), 514u);
  EXPECT_TRUE(Contains(run.out,
                       "WARNING: the line of evaluation term 106 is longer than 511 characters and will not load back.\n"))
      << run.out;
  // With the default values every line fits.
  EXPECT_FALSE(Contains(defaults.out, "WARNING")) << defaults.out;
}

TEST(PersonalityFiles, FailuresAreReported) {
  std::string dir = MakeTempDir();
  ASSERT_EQ(mkdir((dir + "/sub.vtx").c_str(), 0755), 0);
  ASSERT_EQ(symlink("/dev/full", (dir + "/full.vtx").c_str()), 0);
  EngineRun run = RunEngine(
      "personality load nothere\npersonality save full\nevaluation save full\n"
      "personality save sub\nevaluation save sub\nquit\n",
      "", {}, dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Contains(run.out, "Loading personality file ./nothere\nERROR.  Unable to open personality file ./nothere\n"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "ERROR.  Writing ./full.vtx failed; the file is incomplete.\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "ERROR.  Writing full.vtx failed; the file is incomplete.\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "ERROR.  Unable to open personality file sub for writing\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "ERROR.  Unable to open sub for writing\n")) << run.out;
}

TEST(PersonalityFiles, SavesNeverWriteOverTheEnginesOwnFiles) {
  const std::string dir = MakeTempDir();
  RunEngine("quit\n", "", {}, dir);  // makes the learning file
  const std::string learned = ReadFileText(dir + "/position.bin");
  ASSERT_FALSE(learned.empty());
  // Names that lead to the learning file, and to the log and game record of the next run.
  ASSERT_EQ(symlink("position.bin", (dir + "/y.vtx").c_str()), 0);
  ASSERT_EQ(symlink("log.002", (dir + "/l.vtx").c_str()), 0);
  ASSERT_EQ(symlink("game.002", (dir + "/g.vtx").c_str()), 0);
  EngineRun run =
      RunEngine("evaluation save y\npersonality save y\npersonality save l.vtx\nevaluation save g\nquit\n",
                "", {}, dir);
  for (const char* name : {"y.vtx", "./y.vtx", "./l.vtx", "g.vtx"})
    EXPECT_TRUE(
        Contains(run.out, std::string(name) + " is a file Tavrok has open: nothing is written to it.\n"))
        << name << run.out;
  EXPECT_FALSE(Contains(run.out, "saving")) << run.out;
  EXPECT_EQ(ReadFileText(dir + "/position.bin"), learned);
  EXPECT_FALSE(Contains(ReadFileText(dir + "/log.002"), "evaluation   1")) << ReadFileText(dir + "/log.002");
  EXPECT_EQ(ReadFileText(dir + "/game.002"), "");
}

TEST(PersonalityFiles, OnlyALineThatLoadsBackCutIsReported) {
  // Slot 106's default line has 510 characters, its last a blank. The reader keeps 511,
  // so a saved line of 512 loses only that blank and loads back whole; one of 513 does not.
  EngineRun defaults = RunEngine("personality save plain\nquit\n");
  const std::string plain = SavedLine(ReadFileText(defaults.dir + "/plain.vtx"), 106);
  ASSERT_EQ(plain.size(), 510u);
  const size_t zero = plain.find(" 0 2 ");
  ASSERT_NE(zero, std::string::npos);
  const struct {
    const char* values;  // in place of " 0 2 "
    bool warned;
  } rows[] = {{" 10 12 ", false}, {" 100 12 ", true}};
  for (const auto& row : rows) {
    std::string line = plain;
    line.replace(zero, 5, row.values);
    line.replace(0, std::string("evaluation").size(), "ev");  // typed, the line fits the reader
    EngineRun run = RunEngine(line + "\npersonality save wide\nquit\n");
    const std::string saved = SavedLine(ReadFileText(run.dir + "/wide.vtx"), 106);
    EXPECT_EQ(saved.size(), plain.size() + std::strlen(row.values) - 5) << row.values;
    EXPECT_EQ(Contains(run.out, "WARNING: the line of evaluation term 106"), row.warned)
        << row.values << run.out;
    if (row.warned) continue;
    EngineRun back = RunEngine("personality load wide.vtx\npersonality save back\nquit\n", "", {}, run.dir);
    EXPECT_EQ(SavedLine(ReadFileText(run.dir + "/back.vtx"), 106), saved) << row.values;
  }
}
