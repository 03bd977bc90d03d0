// Analysis mode through the real binary: the console transcript, taking moves back,
// input from a pipe or a command file that must end every search, and the front end's
// "analyze" over pipes with thinking lines, progress, pings and "exit".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "e2e/engine_session.h"
#include "support/test_support.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The depth of a thinking line ("\t 3  ..."), or -1.
int ThinkingDepth(const std::string& line) {
  std::smatch m;
  if (!std::regex_search(line, m, std::regex(R"(^\t *(\d+)  )"))) return -1;
  return std::stoi(m[1]);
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

TEST(Analysis, BackTakesPliesBackAndStopsAtTheFirstMove) {
  const std::string moves =
      "e4\ne5\nNf3\nNc6\nBb5\na6\nBa4\nNf6\nO-O\nBe7\nRe1\nb5\nBb3\nd6\nc3\nO-O\nh3\nNb8\n";
  const struct {
    const char* back;
    const char* prompt;    // after the lines
    const char* position;  // "savepos" there
  } cases[] = {
      {"back\n", "analyze.Black(9): savepos",
       "setboard r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BP2N1P/PP1P1PP1/RNBQR1K1 b "},
      {"back\nback 3\n", "analyze.White(8): savepos",
       "setboard r1bqk2r/2p1bppp/p1np1n2/1p2p3/4P3/1B3N2/PPPP1PPP/RNBQR1K1 w kq"},
      {"back 0\n", "analyze.White(10): savepos",
       "setboard rnbq1rk1/2p1bppp/p2p1n2/1p2p3/4P3/1BP2N1P/PP1P1PP1/RNBQR1K1 w "},
      {"back 50\n", "analyze.White(1): savepos",
       "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq"},
  };
  for (const auto& c : cases) {
    EngineRun run = RunEngine("sd 1\nanalyze\n" + moves + c.back + "savepos\nexit\nquit\n");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(HasLinesInOrder(SplitLines(run.out), {c.prompt, c.position})) << c.back << run.out;
  }
}

TEST(Analysis, InputFromAPipeOrACommandFileEndsEverySearch) {
  // No depth limit: only input ends the searches.
  EngineRun piped = RunEngine("analyze\nd4\nexit\nsavepos\nquit\n", "", {}, "", 60);
  ASSERT_EQ(piped.status, 0) << piped.out;
  EXPECT_TRUE(Contains(piped.out, "analyze complete.\n")) << piped.out;
  EXPECT_TRUE(Contains(piped.out, "setboard rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq\n"))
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
