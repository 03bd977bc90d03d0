// The position editor through the real binary: men placed and removed, castling rights
// derived from the set-up, positions the FEN reader would refuse, the end of input,
// and xboard's edit mode.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

constexpr const char* kStartPosition =
    "white\nRa1\nNb1\nBc1\nQd1\nKe1\nBf1\nNg1\nRh1\na2\nb2\nc2\nd2\ne2\nf2\ng2\nh2\n"
    "black\nRa8\nNb8\nBc8\nQd8\nKe8\nBf8\nNg8\nRh8\na7\nb7\nc7\nd7\ne7\nf7\ng7\nh7\n";

// The "savepos" line after `before`, then "edit" with `lines`.
std::string EditedPosition(const std::string& lines, const std::string& before = "") {
  EngineRun run = RunEngine(before + "edit\n" + lines + "savepos\nquit\n");
  size_t at = run.out.rfind("setboard ");
  return at == std::string::npos ? run.out : run.out.substr(at, run.out.find('\n', at) - at);
}

TEST(Editor, MenAndCastlingRights) {
  const struct {
    std::string lines;
    std::string position;
  } cases[] = {
      {"#\nKe1\nQd1\nblack\nKe8\nend\n", "setboard 4k3/8/8/8/8/8/8/3QK3 w "},
      {"#\nKe1\nRh1\nblack\nKe8\n.\n", "setboard 4k3/8/8/8/8/8/8/4K2R w K"},
      // Typed in square by square, the start position keeps every right.
      {"#\n" + std::string(kStartPosition) + "end\n",
       "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq"},
      // A full set-up that is not the usual array has moved: no rights.
      {"white\nBb1\nNc1\nend\n", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RBNQKBNR w "},
      {"white\nBb1\nNc1\nxa2\nend\n", "setboard rnbqkbnr/pppppppp/8/8/8/8/1PPPPPPP/RBNQKBNR w KQkq"},
      // Pawns by square alone or with a letter, x empties, c changes the colour.
      {"#\nKe1\ne4\nc\nKe8\npd5\nPc5\nxe4\nc\nPf2\n*e3\nzz3\nend\n", "setboard 4k3/8/8/2pp4/8/8/5P2/4K3 w "},
  };
  for (const auto& c : cases) EXPECT_EQ(EditedPosition(c.lines), c.position) << c.lines;
}

TEST(Editor, PromptsAndReportsWordsItCannotUse) {
  EngineRun run = RunEngine("edit\nblack\ne9\nE4\ni1\nKingside\nd\nwhite\nend\nquit\n");
  EXPECT_TRUE(Contains(run.out,
                       "White(1): edit(white): edit(black): unrecognized square e9\n"
                       "edit(black): unrecognized square E4\n"
                       "edit(black): unrecognized square i1\n"
                       "edit(black): unrecognized piece Kingside\n"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "edit(black): edit(white): White(1): ")) << run.out;
  EXPECT_TRUE(Contains(run.out, "    8  |<R>|<N>|<B>|<Q>|<K>|<B>|<N>|<R>|")) << run.out;
  // "ed" alone is not the editor.
  EXPECT_FALSE(Contains(RunEngine("ed\nquit\n").out, "edit(")) << run.out;
}

TEST(Editor, APositionTheFenReaderRefusesIsNotAccepted) {
  EngineRun run = RunEngine("edit\n#\nKe1\nend\nblack\nKe8\nend\nsavepos\nquit\n");
  EXPECT_TRUE(Contains(run.out, "ERROR-- each side must have exactly one king\nedit(white): ")) << run.out;
  EXPECT_TRUE(Contains(run.out, "setboard 4k3/8/8/8/8/8/8/4K3 w \n")) << run.out;
  // The side not to move may not stand in check: White moves here.
  run = RunEngine("edit\n#\nKe1\nQe7\nblack\nKe8\nend\nwhite\nxe7\nQa6\nend\nsavepos\nquit\n");
  EXPECT_TRUE(Contains(run.out, "ERROR side not on move is in check!\nedit(black): ")) << run.out;
  EXPECT_TRUE(Contains(run.out, "setboard 4k3/8/Q7/8/8/8/8/4K3 w \n")) << run.out;
  // Black moves here; the edited position keeps Black to move, White's turn passed.
  run = RunEngine(
      "setboard 8/8/8/8/8/8/8/K1k5 b - - 0 1\nedit\n#\nKe1\nblack\nKe8\nQe7\nend\nxe7\nQa7\nend\n"
      "savepos\nhistory\nquit\n");
  EXPECT_TRUE(Contains(run.out, "ERROR side not on move is in check!\nedit(black): ")) << run.out;
  EXPECT_TRUE(Contains(run.out, "setboard 4k3/q7/8/8/8/8/8/4K3 b \n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "  1  pass        ...\n")) << run.out;
}

TEST(Editor, ASecondEndRightAfterARefusalKeepsThePositionFromBefore) {
  // Either spelling, also after an empty line; the game from before "edit" stands,
  // its moves included.
  for (const char* second : {"end\n", ".\n", "\nend\n"}) {
    EngineRun run =
        RunEngine("sd 1\ne4\nedit\n#\nKe1\nend\n" + std::string(second) + "savepos\nhistory\nquit\n");
    EXPECT_TRUE(Contains(run.out, "ERROR-- each side must have exactly one king\nedit(white): ")) << run.out;
    EXPECT_TRUE(Contains(run.out, "the position from before \"edit\" is kept.\nWhite(2): setboard "))
        << run.out;
    EXPECT_FALSE(Contains(run.out, "setboard 8/8/8/8/8/8/8/4K3")) << second << run.out;
    EXPECT_TRUE(Contains(run.out, "\n  1  e4          ")) << second << run.out;
  }
}

TEST(Editor, TheEndOfInputFinishesAsEnd) {
  // Lines from a command file: its end ends the editor, and standard input goes on.
  const struct {
    const char* file;
    const char* position;
  } cases[] = {
      {"edit\n#\nKe1\nblack\nKe8\n", "setboard 4k3/8/8/8/8/8/8/4K3 w \n"},
      // A position that fails gives way to the one from before.
      {"edit\n#\nKe1\n", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\n"},
  };
  for (const auto& c : cases) {
    std::string dir = MakeTempDir();
    WriteFileText(dir + "/edit.txt", c.file);
    EngineRun run = RunEngine("input edit.txt\nsavepos\nquit\n", "", {}, dir);
    EXPECT_TRUE(Contains(run.out, c.position)) << c.file << run.out;
  }
  EngineRun run = RunEngine("edit\n#\nKe1\nblack\nKe8\n");
  EXPECT_EQ(run.status, 0) << run.out;
}

TEST(Editor, XboardEditMode) {
  EngineRun run = RunEngine(
      "xboard\nprotover 2\nforce\nedit\n#\nKe1\nPa2\nc\nKe8\nRa8\n.\nsavepos\n"
      "edit\n#\nKe1\n.\nsavepos\nquit\n");
  EXPECT_EQ(run.out.find("edit("), std::string::npos) << run.out;
  EXPECT_TRUE(Contains(run.out,
                       "setboard r3k3/8/8/8/8/8/P7/4K3 w q\nFEN save complete.\n"
                       "ERROR-- each side must have exactly one king\n"
                       "tellusererror Illegal position\n"
                       "setboard r3k3/8/8/8/8/8/P7/4K3 w q\n"))
      << run.out;
  std::string log = ReadFileText(run.dir + "/log.001");
  EXPECT_TRUE(Contains(log, "edit.command:#\nedit.command:Ke1\n")) << log;
}

}  // namespace
