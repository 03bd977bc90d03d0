// Hostile input, through the real binary: what used to end the process, hang it, give a
// plainly wrong result or lose a file. Each row is a reproducer and what must come out
// of it instead.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "e2e/engine_session.h"
#include "support/test_support.h"

namespace {

struct Row {
  const char* name;
  std::string input;
  std::vector<std::string> expected;   // lines or parts of lines that must appear, in this order
  std::vector<std::string> forbidden = {};  // texts that must not appear
  std::map<std::string, std::string> files = {};  // files written into the run's directory first
  std::string args = "";
};

// Runs every row in a fresh directory, within `seconds`; the run must end by itself
// with status 0 (the end of input or "quit").
void RunRows(const std::vector<Row>& rows, int seconds) {
  for (const Row& row : rows) {
    std::string dir = MakeTempDir();
    for (const auto& [name, text] : row.files) WriteFileText(dir + "/" + name, text);
    auto start = std::chrono::steady_clock::now();
    EngineRun run = RunEngine(row.input, row.args, {}, dir, seconds);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.status, 0) << row.name << " (" << took << " s)\n" << run.out;
    size_t at = 0;
    for (const std::string& part : row.expected) {
      size_t found = run.out.find(part, at);
      EXPECT_NE(found, std::string::npos) << row.name << ": no \"" << part << "\" in order\n" << run.out;
      if (found != std::string::npos) at = found + part.size();
    }
    for (const std::string& part : row.forbidden)
      EXPECT_FALSE(Contains(run.out, part)) << row.name << ": \"" << part << "\"\n" << run.out;
  }
}

const char kManyQueens[] = "7k/8/8/8/8/8/QQQQQQQQ/KQQQQQQQ b";

}  // namespace

TEST(Hardening, InputThatEndedTheProcessIsRefusedAndTheSessionGoesOn) {
  const std::string after = "mn 7\nquit\n";  // the session still answers
  const std::vector<Row> rows = {
      {"too much material", std::string("setboard ") + kManyQueens + "\nsd 1\ngo\n" + after,
       {"ERROR-- too much material for one side", "move number set to 7"},
       {"is wrong"}},
      {"too much material in a PGN FEN tag",
       "read g.pgn\nsd 1\ngo\n" + after,
       {"ERROR-- too much material for one side", "move number set to 7"},
       {"is wrong"},
       {{"g.pgn", std::string("[FEN \"") + kManyQueens + "\"]\n\n*\n"}}},
      {"too much material under xboard", std::string("xboard\nsetboard ") + kManyQueens + "\nsd 1\ngo\n" + after,
       {"tellusererror Illegal position", "move "},
       {"is wrong"}},
      // Nine pawns' worth of promotions would overflow the counter later.
      {"queens and pawns that could promote", "setboard 7k/8/8/8/8/P7/QQQQQQQQ/KQQQQQQ1 w\n" + after,
       {"ERROR-- too much material for one side", "move number set to 7"}},
      {"a directory as a command file", "input .\n" + after, {"file does not exist.", "move number set to 7"}},
      {"a missing command file", "input nothere\n" + after, {"file does not exist.", "move number set to 7"}},
  };
  RunRows(rows, 30);
}

TEST(Hardening, InputThatHungTheEngineEndsInTime) {
  const std::string mate_position = "setboard 7k/8/6K1/8/8/8/8/R7 w\n";
  const std::vector<Row> rows = {
      {"negative null-move depth", "selective -2 5\nsd 5\nst 0.3\ngo\nquit\n",
       {"usage: selective min max", "null depth set to 2/3", "Black(1): "}},
      {"null-move depth beyond the range", "selective 2147483647 1\nquit\n", {"usage: selective min max"}},
      {"draw score beyond the window", "drawscore 40000\n" + mate_position + "st 1\ngo\nquit\n",
       {"usage:  drawscore <n>", "draw score set to    0.01 pawns.", "White(1): Ra8#"}},
      {"draw score above a mate", "drawscore 32767\n" + mate_position + "st 1\ngo\nquit\n",
       {"usage:  drawscore <n>", "White(1): Ra8#"}},
      {"draw score of the lowest integer", "drawscore -2147483648\nquit\n",
       {"usage:  drawscore <n>", "draw score set to    0.01 pawns."}},
      {"draw score at its limit", "drawscore 30000\nquit\n", {"draw score set to  300.00 pawns."}},
      {"a command file that reads itself", "input self\nquit\n",
       {"self is not read: command files are nested 16 deep already."},
       {},
       {{"self", "input self\n"}}},
      {"two command files that read each other", "input a\nquit\n",
       {"is not read: command files are nested 16 deep already."},
       {},
       {{"a", "input b\n"}, {"b", "input a\n"}}},
      // "exit" at standard input leaves the lines typed ahead.
      {"exit at standard input", "xboard\nprotover 2\nexit\nping 5\nquit\n", {"feature done=1", "pong 5"}},
      // In a command file it ends only that file; the one that opened it goes on.
      {"exit in a nested command file", "input outer\nquit\n",
       {"move number set to 3", "move number set to 5"},
       {"move number set to 4"},
       {{"outer", "input inner\nmn 5\n"}, {"inner", "mn 3\nexit\nmn 4\n"}}},
  };
  RunRows(rows, 10);
}

namespace {

// The first game of the engine's own games, its move text joined into one line of more
// than 511 characters, behind a long comment.
std::string OneLineGame() {
  std::vector<std::string> lines = SplitLines(ReadFileText(TAVROK_DATA_DIR "/pgn/fixtures/self-play.pgn"));
  std::string text = "[Event \"one line\"]\n\n{" + std::string(600, 'x') + "}";
  for (size_t i = 8; i < lines.size() && !lines[i].empty(); i++) text += " " + lines[i];
  return text + "\n";
}

}  // namespace

TEST(Hardening, InputThatGaveAPlainlyWrongResultGivesTheSoundOne) {
  const std::string kings = "setboard 4k3/8/8/8/8/8/8/4K3 w\n";
  std::string sixty_five_moves;
  for (int i = 0; i < 65; i++) sixty_five_moves += "go\n";
  const std::vector<Row> rows = {
      // The front end keeps the position it had; so does the engine.
      {"an illegal position under xboard",
       "xboard\nprotover 2\nsetboard 7k/8/6K1/8/8/8/8/R7 w\nsetboard 8/8/8/8/8/8/8/8 w - - 0 1\nsd 2\ngo\nquit\n",
       {"tellusererror Illegal position", "move Ra8#"}},
      {"annotated moves", "read a.pgn\nhistory\nread b.pgn\nhistory\nquit\n",
       {"  1  d4          d5", "  2  c4          e6", "  2  Qh5         Nc6", "  3  Bc4         Nf6", "  4  Qxf7#"},
       {},
       {{"a.pgn", "1. d4! d5 2. c4 e6 *\n"}, {"b.pgn", "1. e4 e5 2. Qh5?! Nc6 3. Bc4 Nf6?? 4. Qxf7# 1-0\n"}}},
      {"a move that does not parse", "read c.pgn\nhistory\nquit\n",
       {"illegal move 2... Nf9: the game is read up to the move before it.", "  2  Bc4         ..."},
       {"Nc6"},
       {{"c.pgn", "1. e4 e5 2. Bc4 Nf9 3. Nc3 Nc6 *\n"}}},
      {"the next game of a file", "read two.pgn\nhistory\nquit\n",
       {"  1  e4          e5", "  2  Nf3         ..."},
       {"d4"},
       {{"two.pgn", "[Event \"a\"]\n\n1. e4 e5 2. Nf3 1-0\n\n[Event \"b\"]\n\n1. d4 d5 *\n"}}},
      {"a game on one long line", "read long.pgn\nhistory\nquit\n",
       {" 47  Re1         Rxe1", " 48  f7          Re4#"},
       {},
       {{"long.pgn", OneLineGame()}}},
      // 66 controls of 100 hours each: the clocks stay at the largest time.
      {"clock sums over many controls", "level 1 99999 0\n" + kings + "sd 1\n" + sixty_five_moves + "clock\nquit\n",
       {"time control reached", "time remaining 5965:13 (Tavrok)  5965:13 (opponent)."}},
      {"extreme arguments",
       "whisper 9223372036854775807\nkibitz 16\nlearn 1e30 1e30\nlearn nan nan\nlearn 8\nstore 1e30\nstore nan\n"
       "extensions check nan\nextensions check 1e30\nquit\n",
       {"usage:  whisper <level>", "usage:  kibitz <level>", "usage:  learn", "usage:  learn", "usage:  learn",
        "ERROR.  -32 <= score <= 32 is an acceptable value", "ERROR.  -32 <= score <= 32 is an acceptable value",
        "usage:  extensions <name> <plies>", "in-check extension...................1.00"}},
      {"extreme annotation arguments",
       "annotate g.pgn w 1 0 99999999\nannotate g.pgn w 1 1e30 1\nannotate g.pgn w 1 nan 1\n"
       "annotate g.pgn w 1 0 1 -2147483648\nquit\n",
       {"usage: annotate", "usage: annotate", "usage: annotate", "usage: annotate"},
       {"Searching"},
       {{"g.pgn", "1. e4 e5 *\n"}}},
      {"an extreme time control on the command line", "info\nquit\n",
       {"ERROR \"40 999999999\" is not a valid time control", "60 moves/30 minutes 0 seconds primary time control"},
       {},
       {},
       "40 999999999"},
  };
  RunRows(rows, 60);
}

TEST(Hardening, NoFileOfTheUsersIsLost) {
  struct FileRow {
    const char* name;
    std::string input;
    std::map<std::string, std::string> files;            // written first
    std::vector<std::string> expected_output;             // parts of the output, in order
    std::map<std::string, std::string> kept;              // files that must hold exactly this afterwards
    std::map<std::string, std::string> holding;           // files that must hold this text somewhere
  };
  const std::string kNoLessons("\0\0\0\0\xff\xff\xff\xff", 8);  // a position.bin without lessons
  std::map<std::string, std::string> all_numbers_taken;
  for (int n = 1; n <= 300; n++) {
    char name[16];
    std::snprintf(name, sizeof name, "log.%03d", n);
    all_numbers_taken[name] = "";
  }
  const std::vector<FileRow> rows = {
      // A number is free only when both of its files are.
      {"a game file without its log", "sd 1\ne4\nquit\n",
       {{"log.001", "one\n"}, {"game.001", "       d4\n"}, {"game.002", "       c4\n"}},
       {},
       {{"log.001", "one\n"}, {"game.001", "       d4\n"}, {"game.002", "       c4\n"}},
       {{"game.003", "       e4\n"}, {"log.003", "White(1): e4"}}},
      {"the record and the log the engine writes", "sd 1\ne4\nsavegame game.001\nsavegame ./game.001\nsavepos log.001\nquit\n",
       {},
       {"game.001 is a file Tavrok has open: nothing is written to it.",
        "./game.001 is a file Tavrok has open: nothing is written to it.",
        "log.001 is a file Tavrok has open: nothing is written to it."},
       {},
       {{"game.001", "       e4\n"}, {"log.001", "savepos log.001"}}},
      {"the same refusal under xboard", "xboard\nforce\ne4\nsavegame game.001\nquit\n",
       {},
       {"Error (file in use): game.001"},
       {{"game.001", "       e4\n"}},
       {}},
      // A book may replace the book it names, never a learning file.
      {"a book built over the position learning file", "position create g.pgn 60\nquit\n",
       {{"g.pgn", "[Event \"a\"]\n\n1. e4 e5 *\n"}, {"position.bin", kNoLessons}},
       {"position.bin is a file Tavrok has open: nothing is written to it."},
       {{"position.bin", kNoLessons}},
       {}},
      // Every number taken: the game lives in an unnamed record, so taking back and saving work.
      {"every number in use", "sd 1\ne4\nundo\nhistory\nsavegame ./out.pgn\nquit\n",
       all_numbers_taken,
       {"WARNING: log numbers 1 to 300 are all in use", "  1  e4          ...", "PGN save complete."},
       {{"log.300", ""}},
       {{"out.pgn", "\n1. e4 *"}}},
  };
  for (const FileRow& row : rows) {
    std::string dir = MakeTempDir();
    for (const auto& [name, text] : row.files) WriteFileText(dir + "/" + name, text);
    EngineRun run = RunEngine(row.input, "", {}, dir, 30);
    EXPECT_EQ(run.status, 0) << row.name << "\n" << run.out;
    size_t at = 0;
    for (const std::string& part : row.expected_output) {
      size_t found = run.out.find(part, at);
      EXPECT_NE(found, std::string::npos) << row.name << ": no \"" << part << "\"\n" << run.out;
      if (found != std::string::npos) at = found + part.size();
    }
    for (const auto& [name, text] : row.kept) EXPECT_EQ(ReadFileText(dir + "/" + name), text) << row.name << ": " << name;
    for (const auto& [name, text] : row.holding) {
      std::string content = ReadFileText(dir + "/" + name);
      EXPECT_TRUE(Contains(content, text)) << row.name << ": " << name << "\n" << content;
      EXPECT_EQ(content.find('\0'), std::string::npos) << row.name << ": " << name;
    }
  }
}

TEST(Hardening, EndOfInputAtATerminalEndsPondering) {
  TerminalSession engine;
  ASSERT_GT(engine.Pid(), 0);
  ASSERT_TRUE(engine.WaitFor("White(1): ", 10)) << engine.Output();
  engine.Type("st 0.2\ne4\n");
  ASSERT_TRUE(engine.WaitFor("[pondering]", 20)) << engine.Output();
  struct termios modes {};
  tcgetattr(engine.Terminal(), &modes);
  engine.Type(std::string(1, static_cast<char>(modes.c_cc[VEOF])));  // Ctrl-D on an empty line
  EXPECT_EQ(engine.WaitForExit(5), 0) << engine.Output();
}
