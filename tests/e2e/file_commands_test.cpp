// Help text, titled positions, the game's tags and the board transformations, through
// the real binary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "interface/commands.h"
#include "support/test_support.h"

namespace {

constexpr const char* kPgnTool = "/usr/games/pgn-extract";

// The "total moves=N" part of each perft report, in order.
std::string PerftTotals(const std::string& out) {
  std::string totals;
  for (const std::string& line : SplitLines(out)) {
    size_t at = line.find("total moves=");
    if (at != std::string::npos) totals += line.substr(at, line.find(' ', at) - at) + "\n";
  }
  return totals;
}

}  // namespace

TEST(HelpCommand, PagesTopicsAndReportsWhatIsMissing) {
  std::string dir = MakeTempDir();
  std::string text = "<intro>\nwelcome\n<end>\n<board topic>\n";
  for (int i = 1; i <= 50; i++) text += "line " + std::to_string(i) + "\n";
  text += "<end>\nthe word hidden only in text\n";
  WriteFileText(dir + "/tavrok.hlp", text);
  EngineRun run = RunEngine("help board\n\n\nhelp hidden\nhelp\nquit\n", "", {}, dir);
  // Two pauses: after lines 23 and 46; each waits for a line that it drops.
  EXPECT_EQ(CountOf(run.out, "<return> for more..."), 2) << run.out;
  EXPECT_TRUE(Contains(run.out, "line 23\n<return> for more...line 24\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "line 46\n<return> for more...line 47\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "line 50\nWhite(1): Sorry, no help available for \"hidden\"\n")) << run.out;
  // Without a topic the file is shown from its first line to the first "<end>".
  EXPECT_TRUE(Contains(run.out, "White(1): <intro>\nwelcome\nWhite(1): ")) << run.out;

  EngineRun missing = RunEngine("help\nquit\n");
  EXPECT_TRUE(Contains(missing.out, "ERROR.  Unable to open \"tavrok.hlp\" -- help unavailable\n")) << missing.out;
}

// The help file the project ships: bare "help" shows its overview, which ends at the first
// "<end>" and names every command; "help <word>" finds that command's own topic (not one
// whose title merely contains the word), and every text fits one page, since a page break
// would take the next line as its answer.
TEST(HelpCommand, ShippedFileHasATopicForEveryCommand) {
  const std::string text = ReadFileText(std::string(TAVROK_SOURCE_DIR) + "/tavrok.hlp");
  ASSERT_FALSE(text.empty()) << "tavrok.hlp is missing from the source tree";
  const std::vector<std::string> lines = SplitLines(text);
  const auto overview_end = std::find(lines.begin(), lines.end(), "<end>");
  ASSERT_NE(overview_end, lines.end()) << "the overview has no \"<end>\" line";
  std::string overview;
  for (auto line = lines.begin(); line != overview_end; ++line) overview += *line + "\n";
  std::vector<std::string> listed;
  std::istringstream overview_words(overview);
  for (std::string word; overview_words >> word;) listed.push_back(word);

  const std::vector<const char*> words = ListCommandWords();
  std::string input = "help\n";
  for (const char* word : words) input += std::string("help ") + word + "\n";
  const std::string dir = MakeTempDir();
  WriteFileText(dir + "/tavrok.hlp", text);
  EngineRun run = RunEngine(input + "quit\n", "", {}, dir);

  // Each answer follows the prompt for its line: the greeting comes first, nothing after "quit".
  std::vector<std::string> answers;
  const std::string prompt = "White(1): ";
  size_t start = 0;
  for (size_t at = run.out.find(prompt); at != std::string::npos; at = run.out.find(prompt, start)) {
    answers.push_back(run.out.substr(start, at - start));
    start = at + prompt.size();
  }
  answers.push_back(run.out.substr(start));
  ASSERT_EQ(answers.size(), words.size() + 3) << run.out;
  EXPECT_EQ(answers[1], overview);
  for (size_t i = 0; i < words.size(); i++) {
    const std::string word = words[i];
    const std::string& answer = answers[i + 2];
    const std::string first_line = answer.substr(0, answer.find('\n'));
    const std::string shown = "help " + word + ":\n" + answer;
    EXPECT_TRUE(first_line == word || first_line.rfind(word + " ", 0) == 0) << shown;
    EXPECT_EQ(answer.find("<return> for more..."), std::string::npos) << shown;
    EXPECT_NE(std::find(listed.begin(), listed.end(), word), listed.end()) << word << " is not in the overview";
  }
}

TEST(LoadCommand, SetsUpTheTitledPositionOnly) {
  std::string dir = MakeTempDir();
  WriteFileText(dir + "/suite.txt",
                "title mate2 a quick one\nsetboard 6k1/5ppp/8/8/8/8/8/R5K1 w\n"
                "title other\n\nsetboard 4k3/8/8/8/8/8/8/4K2R w K\n");
  EngineRun run = RunEngine(
      "load suite.txt mate3\nsavepos\nload suite.txt other\nsavepos\nload suite.txt\nload nothere x\nquit\n", "",
      {}, dir);
  // No matching title: nothing happens and nothing is printed.
  EXPECT_TRUE(Contains(run.out,
                       "White(1): White(1): setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\n"))
      << run.out;
  // The setboard line after the title's line, even past a blank line.
  EXPECT_TRUE(Contains(run.out, "setboard 4k3/8/8/8/8/8/8/4K2R w K\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "usage:  input <filename> title\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "file does not exist.\n")) << run.out;
}

TEST(PgnTags, ValuesAreStoredShownAndCutToTheirFields) {
  const std::string long_name(80, 'w');
  EngineRun run = RunEngine("pgn Event Club Championship\npgn Round 3 4\npgn White " + long_name +
                            "\npgn Site a b c d e f g h i j k l m n o p q\npgn Result 1-0\npgn Event\ntags\n"
                            "sd 1\ne4\nsavegame g.pgn\nquit\n");
  EXPECT_TRUE(Contains(run.out, "usage:  pgn <tag> <value>\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "[Event \"Club Championship \"]\n[Site \"a b c d e f g h i j k l m n o p\"]\n"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "[Round \"3\"]\n[White \"" + long_name.substr(0, 63) + "\"]\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "[Result \"*\"]\n")) << run.out;

  // The game written with the cut values is PGN an outside reader takes without a word.
  if (access(kPgnTool, X_OK) != 0) GTEST_SKIP() << kPgnTool << " is not installed (Debian package pgn-extract)";
  const std::string path = run.dir + "/g.pgn";
  const std::string command = std::string(kPgnTool) + " -s '" + path + "' > /dev/null 2> '" + path + ".err'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadFileText(path + ".err"), "") << ReadFileText(path);
}

TEST(FlipAndFlop, TurnAndMirrorTheBoard) {
  EngineRun twice = RunEngine("setboard r3k2r/pp3ppp/8/8/4N3/8/PP3PPP/R3K2R b Kq\nflip\nsavepos\nflip\nsavepos\nquit\n");
  EXPECT_TRUE(Contains(twice.out, "setboard r3k2r/pp3ppp/8/4n3/8/8/PP3PPP/R3K2R b Qk\n")) << twice.out;
  EXPECT_TRUE(Contains(twice.out, "setboard r3k2r/pp3ppp/8/8/4N3/8/PP3PPP/R3K2R b Kq\n")) << twice.out;
  // The flopped start position: kings on d1 and d8, and no castling right is left.
  EngineRun start = RunEngine("flop\nsavepos\nquit\n");
  EXPECT_TRUE(Contains(start.out, "setboard rnbkqbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKQBNR w \n")) << start.out;
}

TEST(FlipAndFlop, EnPassantAndCastlingFollowTheMen) {
  struct Case {
    const char* name;
    const char* before;
    const char* command;
    const char* after;  // the transformed position as typed by hand
  };
  const Case cases[] = {
      // After a flip the pawn that stepped is the mover's own: no capture is due.
      {"flip", "4k3/8/8/4Pp2/6p1/8/8/4K3 w - f6", "flip", "4k3/8/8/6P1/4pP2/8/8/4K3 w -"},
      // After a flop the target moves with its pawn, f6 to c6.
      {"flop", "4k3/8/8/4Pp2/8/8/8/4K3 w - f6", "flop", "3k4/8/8/2pP4/8/8/8/3K4 w - c6"},
      // A flop moves each king off its home square: castling from there would move
      // whatever stands on e1.
      {"flop castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq", "flop", "r2k3r/8/8/8/8/8/8/R2K3R w -"},
  };
  for (const Case& c : cases) {
    EngineRun run = RunEngine(std::string("setboard ") + c.before + "\n" + c.command + "\nperft 3\nsavepos\nsetboard " +
                              c.after + "\nperft 3\nsavepos\nquit\n");
    const std::string totals = PerftTotals(run.out);
    const std::vector<std::string> lines = SplitLines(totals);
    ASSERT_EQ(lines.size(), 2u) << c.name << "\n" << run.out;
    EXPECT_EQ(lines[0], lines[1]) << c.name << "\n" << run.out;
    std::vector<std::string> saved;
    for (const std::string& line : SplitLines(run.out))
      if (line.find("setboard ") != std::string::npos) saved.push_back(line.substr(line.find("setboard ")));
    ASSERT_EQ(saved.size(), 2u) << c.name << "\n" << run.out;
    EXPECT_EQ(saved[0], saved[1]) << c.name;
  }
}

// A file the engine writes that the system could not take in full is reported, never
// announced as saved.
TEST(WrittenFiles, AFailedWriteIsReportedInsteadOfSuccess) {
  const struct {
    const char* line;
    const char* success;  // what a complete write prints
  } rows[] = {
      {"savegame /dev/full", "PGN save complete."},
      {"savepos /dev/full", "FEN save complete."},
      {"log 5 /dev/full", nullptr},
  };
  for (const auto& row : rows) {
    EngineRun run = RunEngine(std::string(row.line) + "\nquit\n");
    EXPECT_TRUE(Contains(run.out, "ERROR.  Writing /dev/full failed; the file is incomplete.\n"))
        << row.line << run.out;
    if (row.success) {
      EXPECT_FALSE(Contains(run.out, row.success)) << row.line << run.out;
    }
  }
  EngineRun xboard = RunEngine("xboard\nsavegame /dev/full\nquit\n");
  EXPECT_TRUE(Contains(xboard.out, "Error (write failed): /dev/full\n")) << xboard.out;
}

// A word holds 127 characters: a longer file name would be cut to another file's name,
// so every command that takes one refuses it and touches no file. A file of the cut name
// is planted where a command would read it.
TEST(WrittenFiles, AnOverLongFileNameIsRefused) {
  const std::string cut(127, 'f');
  const std::string name(150, 'f');
  const struct {
    std::string line;
    std::string command;
    std::string planted;  // a file of the cut name, or ""
    std::string unmade;   // the file a cut name would make, or ""
  } rows[] = {
      {"savepos " + name, "savepos", "", cut},
      {"savegame " + name + ".pgn", "savegame", "", cut},
      {"log 5 " + name, "log", "", cut},
      {"personality save " + name, "personality", "", cut + ".vtx"},
      {"personality load " + name, "personality", cut, "marker.fen"},
      {"evaluation save " + name, "evaluation", "", cut + ".vtx"},
      {"list SP +bob personality " + name + "\nlist SP", "list", cut + ".vtx", ""},
      {"list SP +bob book " + name + "\nlist SP", "list", cut + ".bin", ""},
  };
  for (const auto& row : rows) {
    const std::string dir = MakeTempDir();
    if (!row.planted.empty()) WriteFileText(dir + "/" + row.planted, "savepos marker.fen\n");
    EngineRun run = RunEngine(row.line + "\nquit\n", "", {}, dir);
    EXPECT_TRUE(Contains(run.out, row.command + ": a file name holds at most 127 characters.\n"))
        << row.line << run.out;
    EXPECT_FALSE(Contains(run.out, "complete.")) << row.line << run.out;
    EXPECT_FALSE(Contains(run.out, "=./" + cut)) << row.line << run.out;
    if (!row.unmade.empty()) {
      EXPECT_NE(access((dir + "/" + row.unmade).c_str(), F_OK), 0) << row.line;
    }
  }
  // Under a front end the refusal is one error line.
  EngineRun xboard = RunEngine("xboard\nsavepos " + name + "\nquit\n");
  EXPECT_TRUE(Contains(xboard.out, "Error (name too long): savepos\n")) << xboard.out;
  // A name of 127 characters is a name like any other.
  EngineRun longest = RunEngine("savepos " + cut + "\nquit\n");
  EXPECT_TRUE(Contains(longest.out, "FEN save complete.\n")) << longest.out;
  EXPECT_EQ(access((longest.dir + "/" + cut).c_str(), F_OK), 0);
}

// "savepos *" makes the current position the game's first: the record starts again
// there, so the saved game replays and taking moves back stops at the new start.
TEST(SaveposStar, MidGameTheRecordStartsAgainAtTheNewStartPosition) {
  const struct {
    const char* input;
    const char* start;      // "savepos" after "reset 1"
    const char* pgn_start;  // the FEN tag and the moves
    const char* moves;
  } rows[] = {
      {"e4\ne5\nsavepos *\nNf3\nNc6\n", "setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq\n",
       "[FEN \"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1\"]\n", "\n1. Nf3 Nc6 *"},
      // With Black to move the record begins with White's pass.
      {"e4\nsavepos *\ne5\nNf3\n", "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq\n",
       "[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\"]\n", "\n1... e5 2. Nf3 *"},
      // A game set up with Black to move, whose first record slot is a pass already.
      {"setboard 4k3/8/8/8/8/8/4R3/4K3 b\nKd8\nKd2\nKc7\nsavepos *\nKe3\n",
       "setboard 8/2k5/8/8/8/8/3KR3/8 w \n", "[FEN \"8/2k5/8/8/8/8/3KR3/8 w - - 0 1\"]\n", "\n1. Ke3 *"},
  };
  for (const auto& row : rows) {
    EngineRun run = RunEngine(std::string("xboard\nforce\n") + row.input +
                              "savegame g.pgn\nundo\nundo\nundo\nsavepos\nreset 1\nsavepos\n"
                              "new\nforce\nread g.pgn\nsavegame again.pgn\nquit\n");
    const std::string pgn = ReadFileText(run.dir + "/g.pgn");
    EXPECT_TRUE(Contains(pgn, std::string(row.pgn_start) + "[SetUp \"1\"]\n")) << row.input << pgn;
    EXPECT_TRUE(Contains(pgn, row.moves)) << row.input << pgn;
    // Taking back stops at the new start, and "reset 1" replays the record without fault.
    EXPECT_EQ(CountOf(run.out, row.start), 2) << row.input << run.out;
    EXPECT_FALSE(Contains(run.out, "ERROR")) << row.input << run.out;
    // Read back into a new game, the game is saved the same.
    const std::string again = ReadFileText(run.dir + "/again.pgn");
    EXPECT_EQ(again.substr(again.find("[FEN")), pgn.substr(pgn.find("[FEN"))) << row.input;
    if (access(kPgnTool, X_OK) != 0) continue;
    const std::string path = run.dir + "/g.pgn";
    const std::string command =
        std::string(kPgnTool) + " -s '" + path + "' > /dev/null 2> '" + path + ".err'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadFileText(path + ".err"), "") << row.input << pgn;
  }
}
