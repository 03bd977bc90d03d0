// Books built through the real binary from the shared collections, byte for byte, and
// the build command's place among the other commands.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e/engine_session.h"
#include "support/test_support.h"

namespace {

// A thinking line of a search begins with its depth.
bool IsThinkingLine(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t");
  return first != std::string::npos && std::isdigit(static_cast<unsigned char>(line[first]));
}

// The first 16 hex digits of the file's SHA-256.
std::string Sha256Prefix(const std::string& path) {
  std::string command = "sha256sum '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  char digest[17] = "";
  size_t got = std::fread(digest, 1, 16, pipe);
  pclose(pipe);
  return std::string(digest, got);
}

// The test data directory as seen from `dir`, so the command line holds "/" and "..".
std::string DataFrom(const std::string& dir) {
  return std::filesystem::relative(std::filesystem::canonical(TAVROK_DATA_DIR), dir).string();
}

}  // namespace

TEST(BookBuildRun, SharedCollectionsGiveTheRecordedBooks) {
  struct Case {
    const char* arguments;  // after "book create <data>/pgn/"
    size_t size;
    const char* sha256;
  } const cases[] = {
      {"twic0920.pgn 60", 2375360, "01f6e510776cdcb4"},
      {"twic0920.pgn 60 2 50", 317700, "526706f025e6fbcd"},
      {"fixtures/self-play.pgn 40", 142116, "dcb181605cafd67b"},
      {"fixtures/variations-nags-comments.pgn 40", 131508, "9da35b53ebc2ef0b"},
  };
  std::string first_book, first_out;
  for (const Case& c : cases) {
    const std::string dir = MakeTempDir();
    const std::string line = "book create " + DataFrom(dir) + "/pgn/" + c.arguments + "\n";
    EngineRun run = RunEngine(line, "", {}, dir);
    EXPECT_EQ(run.status, 0) << line << run.out;
    EXPECT_EQ(std::filesystem::file_size(dir + "/book.bin"), c.size) << line << run.out;
    EXPECT_EQ(Sha256Prefix(dir + "/book.bin"), c.sha256) << line;
    if (first_book.empty()) {
      first_book = ReadFileText(dir + "/book.bin");
      first_out = run.out;
    }
  }
  EXPECT_TRUE(Contains(first_out,
                       "parsing pgn move file (100k moves/dot)\n.S  <done>\n"
                       "merging sorted files (1) (100k/dot)\n.\n\n"
                       "parsed 126782 moves (2245 games).\n"
                       "found 0 errors during parsing.\n"
                       "discarded 55809 moves (maxply=60).\n"
                       "discarded 0 moves (minplayed=0).\n"
                       "discarded 0 moves (win/lose=0.0%).\n"
                       "book contains 105946 unique positions.\n"
                       "deepest book line was 60 plies.\n"
                       "longest cluster of moves was 16.\n"
                       "time used:  "))
      << first_out;
  // A rebuild gives the same bytes.
  const std::string dir = MakeTempDir();
  RunEngine("book create " + DataFrom(dir) + "/pgn/twic0920.pgn 60\n", "", {}, dir);
  EXPECT_TRUE(ReadFileText(dir + "/book.bin") == first_book);
}

TEST(BookBuildRun, WaitsForTheSearchToEnd) {
  // Building mid-search would pull the board from under the search: the line is
  // refused and runs once the engine has moved.
  EngineSession session;
  WriteFileText(session.Dir() + "/in.pgn", "[Site \"x\"]\n[Result \"1-0\"]\n1. e4 1-0\n");
  for (const char* line : {"xboard", "new", "easy", "st 1", "go", "book create in.pgn 40"})
    session.Send(line);
  ASSERT_NE(session.WaitForLine("move ", 20), "") << session.AllOutput();
  EXPECT_NE(session.WaitForLine("parsed 1 moves (1 games).", 20), "") << session.AllOutput();
  session.Send("quit");
  EXPECT_EQ(session.Finish(), 0) << session.AllOutput();
  EXPECT_EQ(std::filesystem::file_size(session.Dir() + "/book.bin"), 131100u);
}

TEST(BookPlay, TheEngineMovesFromItsBookAtTheConsoleAndUnderAFrontEnd) {
  const std::string dir = MakeTempDir();
  WriteFileText(dir + "/one.pgn", "[Site \"x\"]\n[Result \"1-0\"]\n1. e4 1-0\n");
  WriteFileText(dir + "/two.pgn", "[Site \"x\"]\n[Result \"1-0\"]\n1. e4 e5 1-0\n");
  RunEngine("book create one.pgn 40\n", "", {}, dir);
  EngineRun console = RunEngine("go\n", "", {}, dir);
  EXPECT_TRUE(
      Contains(console.out, "               book moves {e4}\n               book   0.0s    100%    e4\n"))
      << console.out;
  EXPECT_TRUE(Contains(console.out, "\nWhite(1): e4")) << console.out;

  // Under a front end the move comes without a search: no thinking line precedes it,
  // and it arrives well inside the 30 seconds a search would take. The clock starts
  // once the engine has answered a ping, so its start-up is not charged to the move.
  EngineSession session("xboard");
  std::filesystem::copy_file(dir + "/book.bin", session.Dir() + "/book.bin");
  for (const char* line : {"xboard", "protover 2", "new", "post", "st 30", "ping 1"}) session.Send(line);
  ASSERT_EQ(session.WaitForLine("pong", 60), "pong 1") << session.AllOutput();
  const size_t after_pong = session.Output().size();
  session.Send("go");
  EXPECT_EQ(session.WaitForLine("move ", 20), "move e4") << session.AllOutput();
  for (size_t i = after_pong; i < session.Output().size(); i++) {
    const std::string& line = session.Output()[i];
    if (line.rfind("move ", 0) == 0) break;
    EXPECT_FALSE(IsThinkingLine(line)) << "a search before the book move: " << line;
  }
  session.Send("quit");
  EXPECT_EQ(session.Finish(), 0);

  // The expected reply joins the book line.
  RunEngine("book create two.pgn 40\n", "", {}, dir);
  console = RunEngine("go\n", "", {}, dir);
  EXPECT_TRUE(Contains(console.out, "               book   0.0s    100%    e4 e5\n")) << console.out;
}

TEST(BookPlay, AStarterBookRebuiltInUseIsReadAtOnce) {
  // The starter book in use is books.bin, bookc.bin against a computer, or a special
  // player's own book; the build replaces the file under each.
  struct Case {
    const char* name;
    const char* setup;
  } const cases[] = {
      {"books", ""},
      {"bookc", "computer\n"},
      {"joe", "list SP +joe book joe.bin\nname joe\n"},
  };
  for (const Case& c : cases) {
    const std::string dir = MakeTempDir();
    WriteFileText(
        dir + "/main.pgn",
        "[Site \"a\"]\n[Result \"1-0\"]\n1. d4 d5 1-0\n[Site \"b\"]\n[Result \"1-0\"]\n1. e4 e5 1-0\n");
    WriteFileText(dir + "/old.pgn",
                  "[Site \"a\"]\n[Result \"1-0\"]\n1. d4 {play 50} d5 1-0\n"
                  "[Site \"b\"]\n[Result \"1-0\"]\n1. e4 {play 15} e5 1-0\n");
    WriteFileText(dir + "/new.pgn", "[Site \"a\"]\n[Result \"1-0\"]\n1. e4 {play 90} e5 1-0\n");
    RunEngine("book create main.pgn 40\n" + std::string(c.name) + " create old.pgn 40\n", "", {}, dir);
    EngineRun run =
        RunEngine(std::string(c.setup) + c.name + " create new.pgn 40\nshow book\nsd 1\ngo\n", "", {}, dir);
    EXPECT_TRUE(Contains(run.out, "   P%  P\n    e4!        90  100 ")) << c.name << "\n" << run.out;
    EXPECT_TRUE(Contains(run.out, "  90  Y\n")) << c.name;
    EXPECT_FALSE(Contains(run.out, "    d4")) << c.name << ": the old book's move";
    EXPECT_TRUE(Contains(run.out, "White(1): e4")) << c.name;
  }
}
