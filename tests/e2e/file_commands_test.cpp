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
