// Whole games through the real binary: the game record, taking back, set-up
// positions, draw claims, mates and resignations, clock texts, and PGN in and out.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace {

constexpr const char* kPgnTool = "/usr/games/pgn-extract";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Runs the engine under the protocol in force mode with `moves`, then `tail`.
[[maybe_unused]] EngineRun RunForced(const std::vector<std::string>& moves, const std::string& tail = "") {
  return RunEngine("xboard\nforce\n" + Lines(moves) + tail + "quit\n");
}

TEST(DrawClaims, ConsoleClaimsOfTheOpponentAndOfTheEngine) {
  // Black's king has one legal move in each position, so the engine's replies are forced.
  EngineRun run = RunEngine(
      "resign 0\nsetboard k1B5/2K5/8/8/8/8/8/7R w - - 0 1\nsd 2\n"
      "Rh2\nRh1\nRh2\nRh1\nRh2\nquit\n");
  EXPECT_TRUE(Contains(run.out, "I claim a draw by 3-fold repetition after my move.")) << run.out;
  EXPECT_TRUE(Contains(run.out, "I claim a draw by 3-fold repetition.")) << run.out;
  EXPECT_FALSE(Contains(run.out, "{Drawn by 3-fold repetition}")) << run.out;
}

TEST(Clock, ControlTexts) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"level 40 5 0", {"40 moves/5 minutes primary time control\n", "0:05 (Tavrok)"}},
      {"level 0 5 3", {" game/5 minutes primary time control\n", "increment 3 seconds.\n"}},
      {"level 40 0:30 0", {"40 moves/0 minutes primary time control\n"}},
      {"level 0 2:30 1", {" game/2 minutes primary time control\n", "increment 1 seconds.\n"}},
      {"level 0 1 0.5", {" game/1 minutes primary time control\n", "increment 0.50 seconds.\n"}},
      {"operator 1:30", {"reserving 90 seconds per move for operator overhead.\n"}},
      {"operator 9a",
       {"illegal character in time, please re-enter\n", "reserving 9 seconds per move for operator overhead.\n"}},
      {"level 40", {"usage:  level <nmoves> <stime> <inc>\n"}},
  };
  for (const auto& [command, texts] : cases) {
    EngineRun run = RunEngine(command + "\nclock\nquit\n");
    for (const std::string& text : texts) EXPECT_TRUE(Contains(run.out, text)) << command << "\n" << run.out;
  }
}

TEST(Clock, TimeLoopStopsAtTheEndOfInput) {
  EngineRun run = RunEngine("tt\n30\n", "", {}, "", 20);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_GE(CountOf(run.out, "time used? "), 2) << run.out;
}

// The "history" lines of a run.
[[maybe_unused]] std::string HistoryOf(const std::string& out) {
  size_t at = out.rfind("    white       black\n");
  if (at == std::string::npos) return "";
  size_t end = out.find("\n\n", at);
  return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The standard error of the PGN tool run on `path`, or "skipped" without the tool.
[[maybe_unused]] std::string CheckWithPgnTool(const std::string& path, bool null_moves = false) {
  if (access(kPgnTool, X_OK) != 0) return "skipped";
  std::string command = std::string(kPgnTool) + " -s " + (null_moves ? "--allownullmoves " : "") + "'" + path +
                        "' > /dev/null 2> '" + path + ".err'";
  if (std::system(command.c_str()) != 0) return "pgn tool failed";
  return ReadFileText(path + ".err");
}

TEST(ReadPgn, CommentsVariationsGlyphsAndWeights) {
  std::string dir = MakeTempDir();
  WriteFileText(dir + "/in.pgn",
                "[Event \"Test\"]\n[White \"A\"]\n[Black \"B\"]\n\n"
                "1. e4 {play 5} e5 $1 2. Nf3 (2. f4 exf4 {gambit\naccepted}) Nc6 !?\n"
                "3.Bb5 {the Spanish} a6 (3... Nf6 (3... f5)) 4. 0-0 *\n");
  EngineRun run = RunEngine("xboard\nforce\nread in.pgn\nhistory\nquit\n", "", {}, dir);
  EXPECT_TRUE(Contains(run.out,
                       "    white       black\n"
                       "  1  e4          e5        \n"
                       "  2  Nf3         Nc6       \n"
                       "  3  Bb5         a6        \n"
                       "  4  O-O         ...\n"))
      << run.out;
  EXPECT_EQ(ReadFileText(dir + "/game.001"), "       e4\n       e5\n      Nf3\n      Nc6\n      Bb5\n       a6\n      O-O\n");
}

TEST(ReadPgn, MissingFileAndConsoleExit) {
  EngineRun run = RunEngine("read nosuch.pgn\nread\nexit\nhistory\nquit\n");
  EXPECT_TRUE(Contains(run.out, "file nosuch.pgn does not exist.\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "type \"exit\" to terminate.\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "    white       black\n")) << run.out;
}

TEST(ForceAtTheConsole, IllegalMoveKeepsTheGameAsItWas) {
  EngineRun run = RunEngine("sd 1\ne4\nforce Ke2\nforce Qh5\nhistory\nquit\n");
  EXPECT_TRUE(Contains(run.out, "illegal move.\n")) << run.out;
  // After the refused replacement the game goes on from the same position with White to move.
  EXPECT_TRUE(Contains(run.out, "White(2): ")) << run.out;
}

}  // namespace
