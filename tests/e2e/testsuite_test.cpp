// Test suites, the evaluation test and the benchmark through the real binary: EPD and
// titled files with their banners, solutions, judging and summary; lines that are data
// and must reach no command; a run started from a command file; and the bench report.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// `lines` without the console prompts in front of them.
std::vector<std::string> WithoutPrompts(const std::vector<std::string>& lines) {
  static const std::regex prompts("^((White|Black)\\([0-9]+\\): )+");
  std::vector<std::string> plain;
  for (const std::string& line : lines) plain.push_back(std::regex_replace(line, prompts, ""));
  return plain;
}

// The banner line of a titled position: the title padded to 67 columns.
std::string TitleLine(const std::string& title) {
  std::string line = "! " + title + " ";
  return line + std::string(67 - line.size(), ' ') + "!";
}

// The banner line of an EPD id.
std::string IdLine(const std::string& id) { return "! " + id + " " + std::string(66 - id.size(), ' ') + "!"; }

// Runs `input` with `files` (name, text) written into the run's directory first.
EngineRun RunWithFiles(const std::string& input,
                       const std::vector<std::pair<std::string, std::string>>& files) {
  std::string dir = MakeTempDir();
  for (const auto& [name, text] : files) WriteFileText(dir + "/" + name, text);
  return RunEngine(input, "", {}, dir);
}

const char kRule[] = "======================================================================";

// A mate in one for each side (quoted and unquoted id), a move to avoid, a line without
// a solution field, one with am before bm, and data lines that would be commands.
const char kEpdSuite[] =
    "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8#; id \"mate.white\";\n"
    "r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - bm Ra1#; id mate.black;\n"
    "4k3/8/4p3/3p4/8/8/8/3QK3 w - - am Qxd5; id \"avoid\";\n"
    "4k3/8/8/8/8/8/8/4K3 w - - id \"none\";\n"
    "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 am Kf1; bm Ra8#;\n"
    "quit bm e4;\n"
    "!touch shell-ran bm e4;\n"
    "\n";

}  // namespace

TEST(TestSuite, EpdLinesAreSolvedJudgedAndSummed) {
  EngineRun run = RunWithFiles("sd 3\ntest suite.epd\nquit\n", {{"suite.epd", kEpdSuite}});
  ASSERT_EQ(run.status, 0) << run.out;
  std::vector<std::string> lines = WithoutPrompts(SplitLines(run.out));
  EXPECT_TRUE(HasLinesInOrder(lines,
                              {
                                  kRule,
                                  IdLine("mate.white"),
                                  kRule,
                                  "solution 1. Ra8#  ",
                                  "----------------------> solution correct (1/1).",
                                  IdLine("mate.black"),
                                  "solution 1. Ra1#  ",
                                  "----------------------> solution correct (2/2).",
                                  IdLine("avoid"),
                                  "solution 1. Qxd5? ",
                                  "----------------------> solution correct (3/3).",
                                  "Error am/bm field missing, input string follows",
                                  "4k3/8/8/8/8/8/8/4K3 w - - id \"none\";",
                                  "solution 1. Ra8#  ",
                                  "----------------------> solution correct (4/4).",
                                  "Error bad position, input string follows",
                                  "quit bm e4;",
                                  "Error bad position, input string follows",
                                  "!touch shell-ran bm e4;",
                                  "test results summary:",
                                  "total positions searched..........           4",
                                  "number right......................           4",
                                  "number wrong......................           0",
                                  "percentage right..................         100",
                                  "percentage wrong..................           0",
                                  "average search depth..............         3.0",
                              }))
      << run.out;
  EXPECT_TRUE(std::regex_search(run.out, std::regex("\ntotal nodes searched\\.{14} +[1-9][0-9]*\n")))
      << run.out;
  EXPECT_TRUE(std::regex_search(run.out, std::regex("\nnodes per second\\.{18} +[0-9]+\n"))) << run.out;
  // The data lines ran nothing: no shell, and the run went on to its summary.
  EXPECT_NE(access((run.dir + "/shell-ran").c_str(), F_OK), 0);
  // The last test position stays on the board.
  EXPECT_FALSE(Contains(run.out, "solution correct (5/"));
}

TEST(TestSuite, SolutionsWithoutALegalMoveOrWithTooManyMoves) {
  const char suite[] =
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm Ke2 Qh5;\n"
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - "
      "bm a3 a4 b3 b4 c3 c4 d3 d4 e3 e4 f3 f4 g3 g4 h3 h4 Na3 Nh3;\n"
      "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - ; bm Qd1 + ; id BK.01\n";
  EngineRun run = RunWithFiles("sd 1\ntest odd.epd\nquit\n", {{"odd.epd", suite}});
  ASSERT_EQ(run.status, 0) << run.out;
  std::vector<std::string> lines = WithoutPrompts(SplitLines(run.out));
  EXPECT_TRUE(HasLinesInOrder(lines,
                              {
                                  "Error no legal solution move, input string follows",
                                  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm Ke2 Qh5;",
                                  "solution 1. a3  2. a4  3. b3  4. b4  5. c3  6. c4  7. d3  8. d4  9. e3  "
                                  "10. e4  11. f3  12. f4  13. g3  14. g4  15. h3  16. h4  ",
                                  "Error more than 16 solution moves, the last 2 ignored",
                                  "solution 1. Qd1+  ",
                                  "total positions searched..........           2",
                              }))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "Illegal move: Ke2\n")) << run.out;
  EXPECT_FALSE(Contains(run.out, "Illegal move: +")) << run.out;
}

TEST(TestSuite, TitledFilesRunCommandsAndMarkedSolutions) {
  // The only legal move is Nf3 (it blocks a check); Bxh7+ would give a bishop away.
  const char titled[] =
      "title the first line only tells the format\n"
      "title Block the check\n"
      "setboard 4k3/8/2b5/8/8/8/7P/6NK w\n"
      "solution Nf3!\n"
      "solution Nf3\n"
      "title No bishop sacrifice\n"
      "setboard 6k1/5ppp/8/8/8/3B4/5PPP/6K1 w\n"
      "solution Bxh7?\n"
      "frobnicate\n"
      "end\n"
      "title never reached\n";
  EngineRun run = RunWithFiles("sd 4\ntest titled.txt 2\ntest titled.txt\nquit\n", {{"titled.txt", titled}});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_FALSE(Contains(run.out, "tells the format")) << run.out;
  EXPECT_FALSE(Contains(run.out, "never reached")) << run.out;
  std::vector<std::string> lines = WithoutPrompts(SplitLines(run.out));
  const std::vector<std::string> one_run = {
      kRule,
      TitleLine("Block the check"),
      kRule,
      "solution 1. Nf3  ",
      "----------------------> solution correct (1/1).",
      "solution 1. Nf3  ",
      "----------------------> solution correct (2/2).",
      TitleLine("No bishop sacrifice"),
      "solution 1. Bxh7+? ",
      "----------------------> solution correct (3/3).",
      "unrecognized/illegal command: frobnicate",
      "total positions searched..........           3",
      "number right......................           3",
  };
  std::vector<std::string> both = one_run;
  both.insert(both.end(), one_run.begin(), one_run.end());
  EXPECT_TRUE(HasLinesInOrder(lines, both)) << run.out;
  // The count word ends each search once the solution has held for two iterations; the
  // next run is back at the default and searches to the depth limit.
  const size_t second = run.out.find("test results summary", run.out.find("test results summary") + 1);
  ASSERT_NE(second, std::string::npos) << run.out;
  const std::string first_summary = run.out.substr(0, second);
  EXPECT_TRUE(Contains(first_summary, "average search depth..............         2.0\n")) << run.out;
  EXPECT_TRUE(Contains(run.out.substr(second), "average search depth..............         4.0\n"))
      << run.out;
}

TEST(TestSuite, ARunFromACommandFileReturnsToThatFile) {
  const char titled[] =
      "title suite\n"
      "setboard 4k3/8/2b5/8/8/8/7P/6NK w\n"
      "solution Nf3\n"
      "exit\n"
      "mn 40\n";
  EngineRun run = RunWithFiles("input commands\nmn 9\nquit\n",
                               {{"titled.txt", titled},
                                {"suite.epd", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8#;\n"},
                                {"commands", "sd 2\ntest titled.txt\nmn 7\ntest suite.epd\nmn 8\n"}});
  ASSERT_EQ(run.status, 0) << run.out;
  std::vector<std::string> lines = WithoutPrompts(SplitLines(run.out));
  // "exit" ends only the suite; the command file goes on after each run, then standard input.
  EXPECT_TRUE(HasLinesInOrder(lines,
                              {
                                  "----------------------> solution correct (1/1).",
                                  "number right......................           1",
                                  "move number set to 7",
                                  "----------------------> solution correct (1/1).",
                                  "number right......................           1",
                                  "move number set to 8",
                                  "move number set to 9",
                              }))
      << run.out;
  EXPECT_FALSE(Contains(run.out, "move number set to 40")) << run.out;
}

// A suite's line may run another suite: sixteen run one inside the other, the next is
// refused, and a suite that runs itself (directly or through another) ends.
TEST(TestSuite, SuitesRunFromSuitesNestSixteenDeep) {
  EngineRun run = RunWithFiles("test self.txt\ntest a.txt\nquit\n", {{"self.txt", "title\ntest self.txt\n"},
                                                                     {"a.txt", "title\ntest b.txt\n"},
                                                                     {"b.txt", "title\ntest a.txt\n"}});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(CountOf(run.out, "self.txt is not read: test files are nested 16 deep already.\n"), 1) << run.out;
  EXPECT_EQ(CountOf(run.out, "a.txt is not read: test files are nested 16 deep already.\n"), 1) << run.out;
  EXPECT_EQ(CountOf(run.out, "is not read"), 2) << run.out;
}

// The outer run counts only its own positions and keeps its count word after an inner
// suite or an evaluation test has ended.
TEST(TestSuite, AnInnerRunLeavesTheOuterRunAsItWas) {
  const char position[] = "setboard 4k3/8/2b5/8/8/8/7P/6NK w\nsolution Nf3\n";
  EngineRun run = RunWithFiles(
      "sd 4\ntest outer.txt 2\nquit\n",
      {{"outer.txt", std::string("title outer\n") + position + "test inner.txt\nevtest pos.txt\n" + position},
       {"inner.txt", std::string("title inner\n") + position},
       {"pos.txt", "4k3/8/8/8/8/8/4P3/4K3 w\n"}});
  ASSERT_EQ(run.status, 0) << run.out;
  std::vector<std::string> lines = WithoutPrompts(SplitLines(run.out));
  EXPECT_TRUE(HasLinesInOrder(lines,
                              {
                                  "----------------------> solution correct (1/1).",
                                  "----------------------> solution correct (1/1).",
                                  "total positions searched..........           1",
                                  "average search depth..............         4.0",
                                  "----------------------> solution correct (2/2).",
                                  "total positions searched..........           2",
                                  "average search depth..............         2.0",
                              }))
      << run.out;
}

TEST(EvalTest, ScoresFromWhitesSideWithIdsAndSkipsBadPositions) {
  const char positions[] =
      "4k3/8/8/8/8/8/4P3/4K3 w - - id white.to.move\n"
      "4k3/8/8/8/8/8/4P3/4K3 b - - id black.to.move\n"
      "4k3/4p3/8/8/8/8/8/4K3 w\n"
      "8/8/8/8 w\n"
      "end\n"
      "4k3/8/8/8/8/8/4P3/4K3 w - - id after.end\n";
  // The file lies in a directory of its own: the name holds a '/'.
  std::string dir = MakeTempDir();
  ASSERT_EQ(mkdir((dir + "/tests").c_str(), 0700), 0);
  WriteFileText(dir + "/tests/positions.txt", positions);
  EngineRun run = RunEngine("evtest tests/positions.txt\nevtest\nevtest missing.txt\nquit\n", "", {}, dir);
  ASSERT_EQ(run.status, 0) << run.out;
  std::smatch white, black, mirrored;
  ASSERT_TRUE(std::regex_search(run.out, white, std::regex("id=white\\.to\\.move  score=(-?[0-9]+)\n")))
      << run.out;
  ASSERT_TRUE(std::regex_search(run.out, black, std::regex("id=black\\.to\\.move  score=(-?[0-9]+)\n")))
      << run.out;
  ASSERT_TRUE(std::regex_search(run.out, mirrored, std::regex("\nscore=(-?[0-9]+)\n"))) << run.out;
  EXPECT_GT(std::stoi(white[1]), 0);
  EXPECT_EQ(white[1], black[1]);
  EXPECT_EQ(std::stoi(mirrored[1]), -std::stoi(white[1]));
  EXPECT_TRUE(Contains(run.out, "Error bad position, input string follows\n8/8/8/8 w\n")) << run.out;
  EXPECT_FALSE(Contains(run.out, "after.end")) << run.out;
  EXPECT_TRUE(Contains(run.out, "usage:  evtest <filename> [exitcnt]\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "file missing.txt does not exist.\n")) << run.out;
}

TEST(TestSuite, UsageAndMissingFiles) {
  EngineRun run = RunEngine("test\ntest missing.epd\ntest missing.epd 0\nquit\n");
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> lines = WithoutPrompts(SplitLines(run.out));
  EXPECT_TRUE(HasLinesInOrder(lines, {"usage:  test <filename> [exitcnt]", "file missing.epd does not exist.",
                                      "usage:  test <filename> [exitcnt]"}))
      << run.out;
}

#ifdef NDEBUG  // a minute under the sanitizers
TEST(Benchmark, ReportsNodesAndSpeedThenBeginsANewGame) {
  EngineRun run = RunEngine("st 1\ne4\nbench\nsavepos\nquit\n", "", {}, "", 300);
  ASSERT_EQ(run.status, 0) << run.out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.out, m,
                                std::regex("Running benchmark\\. \\. \\.\n\\.{6}\nTotal nodes: ([0-9]+)\n"
                                           "Raw nodes per second: ([0-9]+)\nTotal elapsed time: ([0-9]+)\n"
                                           "SMP time-to-ply measurement: ([0-9.]+)\n")))
      << run.out;
  const uint64_t nodes = std::stoull(m[1]);
  const uint64_t speed = std::stoull(m[2]);
  const int seconds = std::stoi(m[3]);
  ASSERT_GT(seconds, 0);
  EXPECT_EQ(speed, nodes / seconds);
  EXPECT_NEAR(std::stod(m[4]), 640.0 / seconds, 1e-5);
  // Only the time lines of the searches are shown; a new game follows.
  EXPECT_FALSE(Contains(run.out.substr(m.position(0)), "depth   time  score")) << run.out;
  EXPECT_TRUE(Contains(run.out, "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\n")) << run.out;
  EXPECT_TRUE(access((run.dir + "/game.002").c_str(), F_OK) == 0);
}
#endif

TEST(TestSuite, TheBookIsClosedSoThatEveryPositionIsSearched) {
  const char games[] =
      "[Event \"a\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n"
      "[Event \"b\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n";
  EngineRun run = RunWithFiles(
      "book create games.pgn 20\nsd 2\ntest start.epd\nquit\n",
      {{"games.pgn", games}, {"start.epd", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4;\n"}});
  ASSERT_EQ(run.status, 0) << run.out;
  // The position is in the book, but the book is not asked.
  EXPECT_TRUE(Contains(run.out, "solution 1. e4  ")) << run.out;
  EXPECT_FALSE(Contains(run.out, "book moves {")) << run.out;
}
