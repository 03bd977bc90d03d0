// Analysis mode through the real binary: the console transcript, taking moves back (never
// past the game's first position), input from a pipe or a command file that must end every
// search, modes started from analysis, and the front end's "analyze" over pipes with
// thinking lines, progress, pings, positions set up, a new game, "exit" and "quit".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "e2e/engine_session.h"
#include "support/test_support.h"

namespace {

// The depth of a thinking line ("\t 3  ..."), or -1.
int ThinkingDepth(const std::string& line) {
  std::smatch m;
  if (!std::regex_search(line, m, std::regex(R"(^\t *(\d+)  )"))) return -1;
  return std::stoi(m[1]);
}

// Waits up to `seconds` for a thinking line that `pattern` finds; answers it or "".
std::string WaitForThinkingLine(EngineSession& engine, const std::string& pattern, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  const std::regex wanted(pattern);
  for (;;) {
    const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return "";
    const std::string line = engine.WaitForLine("\t", left);
    if (line.empty()) return "";
    if (std::regex_search(line, wanted)) return line;
  }
}

}  // namespace

TEST(Analysis, ConsoleTranscriptWithADepthLimit) {
  EngineRun run = RunEngine("sd 2\nanalyze\ne4\nxyz\ntimeleft 100\nback\nback\nexit\nsavepos\nquit\n");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(HasLinesInOrder(SplitLines(run.out),
                              {
                                  "White(1): Analyze Mode: type \"exit\" to terminate.",
                                  "analyze.White(1): e4",
                                  "White(1): e4",
                                  "analyze.Black(1): xyz",
                                  "illegal move: xyz",
                                  "analyze.Black(1): timeleft 100",
                                  "analyze.Black(1): back",
                                  "analyze.White(1): back",
                                  "analyze.White(1): exit",
                                  "analyze complete.",
                                  "White(1): setboard "
                                  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
                              }))
      << run.out;
  // The move went into the game record; the dropped time announcement ran nothing.
  EXPECT_FALSE(Contains(run.out, "illegal move: timeleft")) << run.out;
  EXPECT_NE(ReadFileText(run.dir + "/game.001").find("       e4\n"), std::string::npos);
}

TEST(Analysis, BackTakesPliesBackAndStopsAtTheFirstPosition) {
  const std::string ruy_lopez =
      "e4\ne5\nNf3\nNc6\nBb5\na6\nBa4\nNf6\nO-O\nBe7\nRe1\nb5\nBb3\nd6\nc3\nO-O\nh3\nNb8\n";
  // Set up with Black to move, and in check: the record begins with White's pass.
  const std::string black_in_check = "setboard 4k3/8/8/8/8/8/4R3/4K3 b\n";
  const struct {
    std::string moves;
    const char* back;
    const char* prompt;    // after the lines
    const char* position;  // "savepos" there
  } cases[] = {
      {ruy_lopez, "back\n", "analyze.Black(9): savepos",
       "setboard r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BP2N1P/PP1P1PP1/RNBQR1K1 b "},
      {ruy_lopez, "back\nback 3\n", "analyze.White(8): savepos",
       "setboard r1bqk2r/2p1bppp/p1np1n2/1p2p3/4P3/1B3N2/PPPP1PPP/RNBQR1K1 w kq"},
      {ruy_lopez, "back 0\n", "analyze.White(10): savepos",
       "setboard rnbq1rk1/2p1bppp/p2p1n2/1p2p3/4P3/1BP2N1P/PP1P1PP1/RNBQR1K1 w "},
      {ruy_lopez, "back 50\n", "analyze.White(1): savepos",
       "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq"},
      {black_in_check + "Kd7\n", "back 3\n", "analyze.Black(1): savepos",
       "setboard 4k3/8/8/8/8/8/4R3/4K3 b "},
      {black_in_check, "undo\n", "analyze.Black(1): savepos", "setboard 4k3/8/8/8/8/8/4R3/4K3 b "},
  };
  for (const auto& c : cases) {
    EngineRun run = RunEngine("sd 1\nanalyze\n" + c.moves + c.back + "savepos\nexit\nquit\n");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(HasLinesInOrder(SplitLines(run.out), {c.prompt, c.position})) << c.back << run.out;
    EXPECT_FALSE(Contains(run.out, "ERROR")) << c.back << run.out;
  }
}

TEST(Analysis, InputFromAPipeOrACommandFileEndsEverySearch) {
  // No depth limit: only input ends the searches. The first "savepos" runs during the
  // search after d4, whose board stands in the search's tree.
  EngineRun piped = RunEngine("analyze\nd4\nsavepos\nexit\nsavepos\nquit\n", "", {}, "", 60);
  ASSERT_EQ(piped.status, 0) << piped.out;
  const std::string after_d4 = "setboard rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq";
  EXPECT_TRUE(HasLinesInOrder(SplitLines(piped.out),
                              {after_d4, "analyze.Black(1): analyze complete.", "Black(1): " + after_d4}))
      << piped.out;

  // The end of standard input ends analysis, and the program.
  EngineRun ended = RunEngine("analyze\ne4\n", "", {}, "", 60);
  EXPECT_EQ(ended.status, 0) << ended.out;
  EXPECT_TRUE(Contains(ended.out, "analyze complete.\n")) << ended.out;

  // A command file: its lines stop the searches, and it goes on after "exit".
  std::string dir = MakeTempDir();
  WriteFileText(dir + "/commands", "analyze\nd4\nexit\nmn 5\n");
  EngineRun filed = RunEngine("input commands\nsavepos\nquit\n", "", {}, dir, 60);
  ASSERT_EQ(filed.status, 0) << filed.out;
  EXPECT_TRUE(Contains(filed.out, "analyze complete.\nBlack(1): move number set to 5\n")) << filed.out;
  EXPECT_TRUE(Contains(filed.out, "setboard rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq\n"))
      << filed.out;
}

TEST(Analysis, AModeStartedFromAnalysisKeepsToItsOwnLimits) {
  // Were analysis not set aside, the mode's searches would run until input came, and the
  // lines after the mode would be read inside them ("quit" ending the program in the mode).
  const struct {
    const char* file;
    const char* text;
    const char* line;
    const char* done;  // in the output, or in the annotated file
  } cases[] = {
      {"g.pgn", "[Event \"x\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n", "annotate g.pgn w 1 9 1",
       "  1.      e4      e5\n"},
      {"start.epd", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4;\n", "test start.epd",
       "total positions searched..........           1\n"},
  };
  for (const auto& c : cases) {
    std::string dir = MakeTempDir();
    WriteFileText(dir + "/" + c.file, c.text);
    EngineRun run = RunEngine(std::string("st 1\nanalyze\n") + c.line + "\nexit\nquit\n", "", {}, dir, 60);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Contains(run.out, "analyze complete.\n")) << c.line << run.out;
    EXPECT_TRUE(Contains(run.out + ReadFileText(dir + "/g.pgn.qvt"), c.done)) << c.line << run.out;
  }
}

TEST(Analysis, FrontEndAnalyzesWithThinkingLinesProgressAndPings) {
  EngineSession engine("xboard");
  engine.Send("protover 2");
  ASSERT_FALSE(engine.WaitForLine("feature done=1", 10).empty());
  engine.Send("post");
  engine.Send("noise 0");  // thinking lines from the first iteration
  engine.Send("analyze");
  ASSERT_FALSE(engine.WaitForLine("\t 3 ", 20).empty()) << engine.AllOutput();
  engine.Send(".");
  EXPECT_TRUE(
      std::regex_match(engine.WaitForLine("stat01:", 10), std::regex(R"(stat01: \d+ \d+ \d+ \d+ 20)")))
      << engine.AllOutput();
  engine.Send("ping 7");
  ASSERT_FALSE(engine.WaitForLine("pong 7", 10).empty()) << engine.AllOutput();
  // A move: the new position is searched from depth 1, for Black.
  const size_t before_move = engine.Output().size();
  engine.Send("e2e4");
  ASSERT_FALSE(engine.WaitForLine("\t 2 ", 20).empty()) << engine.AllOutput();
  std::vector<std::string> after(engine.Output().begin() + before_move, engine.Output().end());
  int first_depth = -1;
  for (const std::string& line : after) {
    if (ThinkingDepth(line) < 0) continue;
    // Lines of the search that the move stopped may still come first.
    if (line.find("1. ...") == std::string::npos) continue;
    first_depth = ThinkingDepth(line);
    break;
  }
  EXPECT_EQ(first_depth, 1) << engine.AllOutput();
  engine.Send("exit");
  ASSERT_FALSE(engine.WaitForLine("analyze complete.", 10).empty()) << engine.AllOutput();
  engine.Send("ping 8");
  ASSERT_FALSE(engine.WaitForLine("pong 8", 10).empty()) << engine.AllOutput();
  EXPECT_TRUE(LinesBeginningWith(engine.Output(), "move ").empty()) << engine.AllOutput();
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(Analysis, FrontEndSetsUpPositionsAndQuitsDuringAnalysis) {
  EngineSession engine("xboard");
  engine.Send("protover 2");
  ASSERT_FALSE(engine.WaitForLine("feature done=1", 10).empty());
  engine.Send("post");
  engine.Send("noise 0");
  engine.Send("analyze");
  ASSERT_FALSE(engine.WaitForLine("\t 3 ", 20).empty()) << engine.AllOutput();
  // A refused position is reported; a position taken is analysed at once, and after
  // "new" the start position.
  engine.Send("setboard 8/8/8/8/8/8/8/8 w - - 0 1");
  ASSERT_FALSE(engine.WaitForLine("tellusererror Illegal position", 10).empty()) << engine.AllOutput();
  engine.Send("setboard 4k3/8/8/8/8/8/4R3/4K3 b - - 0 1");
  ASSERT_FALSE(WaitForThinkingLine(engine, R"( 1\. \.\.\. K)", 20).empty()) << engine.AllOutput();
  engine.Send("new");
  ASSERT_FALSE(WaitForThinkingLine(engine, R"( 1\. [a-hN])", 20).empty()) << engine.AllOutput();
  engine.Send("quit");
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(Analysis, AMovePlayedInAnalysisIsSpoken) {
  std::string dir = MakeTempDir();
  for (const char* sub : {"/Sounds", "/Sounds/Eng", "/bin"}) mkdir((dir + sub).c_str(), 0755);
  for (const char* word : {"Knight", "ffrom", "3to"}) WriteFileText(dir + "/Sounds/Eng/" + word + ".wav", "");
  WriteFileText(dir + "/bin/aplay", "#!/bin/sh\necho \"$2\" >> '" + dir + "/played'\n");
  chmod((dir + "/bin/aplay").c_str(), 0755);
  EngineRun run = RunEngine("speech on\nsd 1\nanalyze\nNf3\nexit\nquit\n", "",
                            {{"PATH", dir + "/bin:" + std::getenv("PATH")}}, dir);
  ASSERT_EQ(run.status, 0) << run.out;
  std::vector<std::string> played = SplitLines(ReadFileText(dir + "/played"));
  ASSERT_GE(played.size(), 2u) << run.out;
  EXPECT_EQ(played[0], "./Sounds/Eng/Knight.wav");
  EXPECT_EQ(played[1], "./Sounds/Eng/ffrom.wav");
}
