// Annotation through the real binary: the annotated PGN replays in a PGN checker, the
// HTML in a browser and the LaTeX in pdflatex (each test skips when its tool is
// missing); filters, margins, alternatives, suggestions, the game in progress, games
// that stop at a move that is not legal, input that is no file of games, tag escapes
// kept over passes, and lines that arrive while the engine annotates.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "e2e/engine_session.h"
#include "support/test_support.h"

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  // The size test has to come first: both sizes are unsigned, so for a shorter text the
  // subtraction would wrap and compare would throw std::out_of_range. An empty `end` matches every
  // text.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A set-up game with Black to move, then a game from the start position whose tags
// hold markup and TeX's special characters and which ends in mate.
constexpr const char* kGames =
    "[Event \"Endgame\"]\n[Site \"?\"]\n[Date \"2024.01.03\"]\n[Round \"1\"]\n[White \"Rook\"]\n"
    "[Black \"Pawns\"]\n[Result \"1-0\"]\n[FEN \"6k1/5ppp/8/8/8/8/5PPP/R5K1 b - - 0 1\"]\n[SetUp \"1\"]\n\n"
    "1... h6 2. Ra8+ Kh7 3. Kf1 g5 1-0\n\n"
    "[Event \"Club <b>Night</b> & Co\"]\n[Site \"Room #1 $5 50% a_b ~c ^d {e}\"]\n[Date \"2024.01.02\"]\n"
    "[Round \"2\"]\n[White \"Smith <i>A</i>\"]\n[Black \"Jones & Co\"]\n[Result \"0-1\"]\n[WhiteElo "
    "\"2100\"]\n\n"
    "1. f3 e5 2. g4 Qh4# 0-1\n";

// White's queen takes a defended pawn at move 3 and is lost to the knight, so one White move
// stands far below the rest. The game has no Site tag, and FiltersAndTheirErrors relies on that.
constexpr const char* kBlunder =
    "[Event \"Blunder\"]\n[White \"Smith\"]\n[Black \"Jones\"]\n[Result \"0-1\"]\n\n"
    "1. e4 e5 2. Qh5 Nc6 3. Qxe5+ Nxe5 0-1\n";

// Runs `commands` in a fresh directory holding `name` with `games`; answers the run.
EngineRun Annotate(const std::string& name, const std::string& games, const std::string& commands) {
  std::string dir = MakeTempDir();
  WriteFileText(dir + "/" + name, games);
  // The depth set here is why expected comments open with "({3:". `commands` must end with its own
  // newline, or its last line would run into "quit".
  return RunEngine("sd 3\n" + commands + "quit\n", "", {}, dir);
}

// The standard error of `command` (run in `dir`), or "skipped" when `tool` is missing.
std::string ToolComplaints(const std::string& tool, const std::string& dir, const std::string& command) {
  // access() does not search PATH, so `tool` has to be a full path even though `command` may name
  // the program without one.
  if (access(tool.c_str(), X_OK) != 0) return "skipped";
  // The cd lets `command` use relative names and leaves tool.out and tool.err in `dir`, where some
  // callers read tool.out afterwards.
  std::string line = "cd '" + dir + "' && " + command + " > tool.out 2> tool.err";
  int status = std::system(line.c_str());
  // A failing status adds text even when the tool printed nothing, so an empty answer means both a
  // silent standard error and a successful exit.
  return ReadFileText(dir + "/tool.err") + (status == 0 ? "" : "exit status " + std::to_string(status));
}

TEST(Annotation, PgnKeepsTheSetUpPositionAndReplaysCleanly) {
  // The arguments after the file are colour, moves, margin, time and number of lines: both sides,
  // move 1 to the end, -1.00 pawns, 5 seconds, two lines.
  EngineRun run = Annotate("games.pgn", kGames, "annotate games.pgn wb 1- -1 5 2\n");
  std::string pgn = ReadFileText(run.dir + "/games.pgn.qvt");
  // Exactly one match shows that the set-up position stays with the first game and is not repeated
  // in the second game's header. The engine writes SetUp before FEN although the input has them
  // the other way round.
  EXPECT_EQ(CountOf(pgn, "[SetUp \"1\"]\n[FEN \"6k1/5ppp/8/8/8/8/5PPP/R5K1 b - - 0 1\"]\n"), 1) << pgn;
  EXPECT_TRUE(Contains(pgn, "[Event \"Club <b>Night</b> & Co\"]\n[Site \"Room #1 $5 50% a_b ~c ^d {e}\"]\n"))
      << pgn;
  // The second game starts from the start position, not from the set-up one.
  EXPECT_TRUE(Contains(pgn, "  2.     ...    Qh4#\n")) << pgn;
  // Black moves first in the set-up game, so White's column of move 1 holds "..." and the first
  // comment stands below h6.
  EXPECT_TRUE(Contains(pgn,
                       "{annotating both black and white moves.}\n{using a scoring margin of -1.00 pawns.}\n"
                       "{search time limit is 5.00}\n\n  1.     ...      h6\n                ({3:"))
      << pgn;
  EXPECT_TRUE(Contains(run.out, "Black(1): h6\n")) << run.out;
  std::string complaints =
      ToolComplaints("/usr/games/pgn-extract", run.dir, "/usr/games/pgn-extract -s games.pgn.qvt");
  // GTEST_SKIP leaves the test at once, so it comes after the checks that need no tool; those
  // still count when the checker is missing.
  if (complaints == "skipped") GTEST_SKIP() << "pgn-extract is not installed: PGN check skipped";
  EXPECT_EQ(complaints, "") << pgn;
}

TEST(Annotation, HtmlShowsTagMarkupAsTextAndOneDiagramPerAnnotatedMove) {
  EngineRun run = Annotate("games.pgn", kGames, "annotateh games.pgn wb 1- -1 5 1\n");
  std::string html = ReadFileText(run.dir + "/games.pgn.html");
  ASSERT_TRUE(
      Contains(html, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"\n          \"http"))
      << html;
  EXPECT_TRUE(EndsWith(html, "\n</BODY>\n</HTML>\n")) << html;
  EXPECT_EQ(CountOf(html, "</HTML>"), 1);
  int tables = CountOf(html, "<TABLE");
  // The two games hold nine half-moves, five and four, so this bound allows for two without a
  // diagram.
  EXPECT_GE(tables, 7) << html;
  // Every table must be matched by a side-to-move heading with a comment right below it, so a
  // diagram without its comment fails here.
  EXPECT_EQ(CountOf(html, " to move.</H2>\n<BR>\n                ({"), tables) << html;
  const std::string browser = "/usr/bin/chromium";
  // Chromium refuses to start as root with its sandbox on, hence the switch for user id 0. The
  // relative profile directory lands in run.dir, because ToolComplaints changes to it first.
  std::string command =
      browser +
      " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
      " --disable-component-update --disable-sync --user-data-dir=profile" +
      (geteuid() == 0 ? " --no-sandbox" : "") + " --dump-dom file://" + run.dir +
      "/games.pgn.html";
  // Only "skipped" matters in this answer; messages on standard error do not fail the test. What
  // is checked is the parsed page, which --dump-dom prints and ToolComplaints stores in tool.out.
  if (ToolComplaints(browser, run.dir, "timeout 120 " + command) == "skipped")
    GTEST_SKIP() << "chromium is not installed: HTML check skipped";
  std::string dom = ReadFileText(run.dir + "/tool.out");
  // The browser prints element names in lower case whatever the file uses, so the checks on `dom`
  // look for "</html>" and "<table" where those on `html` have capitals.
  ASSERT_TRUE(Contains(dom, "</html>")) << dom;
  EXPECT_TRUE(Contains(dom, "[Event \"Club &lt;b&gt;Night&lt;/b&gt; &amp; Co\"]")) << dom;
  EXPECT_TRUE(Contains(dom, "[White \"Smith &lt;i&gt;A&lt;/i&gt;\"]")) << dom;
  // Had the tag value gone into the page unescaped, the browser would have built a real bold
  // element and printed it as "<b>"; escaped text comes back as "&lt;b&gt;".
  EXPECT_FALSE(Contains(dom, "<b>")) << dom;
  EXPECT_FALSE(Contains(dom, "<i>")) << dom;
  EXPECT_EQ(CountOf(dom, "<table"), tables);
  // f3 is the first annotated move of the second game: the start position, White to move.
  EXPECT_TRUE(Contains(dom,
                       "<td><img alt=\"N\" src=\"bitmaps/bwn.gif\"></td>\n<td><img alt=\"R\" "
                       "src=\"bitmaps/wwr.gif\"></td>"))
      << dom;
  EXPECT_TRUE(Contains(dom, "<img alt=\" \" src=\"bitmaps/wsq.gif\">")) << dom;
}

TEST(Annotation, LatexTypesetsEveryGame) {
  EngineRun run = Annotate("games.pgn", kGames, "annotatet games.pgn wb 1- -1 5 2\n");
  std::string tex = ReadFileText(run.dir + "/games.pgn.tex");
  // The expected first line is 40 characters long, its newline included.
  EXPECT_EQ(tex.substr(0, 40), "\\documentclass[12pt,twocolumn]{article}\n");
  EXPECT_TRUE(EndsWith(tex, " } \\end{flushright}\n\n\\end{document}\n")) << tex;
  EXPECT_EQ(CountOf(tex, "\\end{document}"), 1);
  // One mainline environment per game, while the document around them is closed only once.
  EXPECT_EQ(CountOf(tex, "\\begin{mainline}"), 2);
  // Most of these characters need just a backslash, but \~ and \^ are accent commands: without the
  // empty braces, "~c" would be set as a c with a tilde over it.
  EXPECT_TRUE(Contains(tex, "{\\em Room \\#1 \\$5 50\\% a\\_b \\~{}c \\^{}d \\{e\\}, 2024.01.02}\\\\\n"))
      << tex;
  // The mate sign in a move needs the same escape as one in a tag, since a bare # is an error in
  // TeX text.
  EXPECT_TRUE(Contains(tex, "Qh4\\#")) << tex;
  // Debian's chess packages do not typeset; the test brings stand-ins with the macros used.
  mkdir((run.dir + "/sty").c_str(), 0755);
  // The run below halts at the first undefined macro, so any new macro the engine writes must be
  // defined in one of these style files too.
  WriteFileText(run.dir + "/sty/chess.sty",
                "\\ProvidesPackage{chess}\n\\newenvironment{chess}{}{}\n\\newenvironment{nochess}{}{}\n"
                "\\newcommand{\\board}[8]{}\n\\newcommand{\\showboard}{\\mbox{[board]}}\n");
  WriteFileText(
      run.dir + "/sty/bdfchess.sty",
      "\\ProvidesPackage{bdfchess}\n\\newcommand{\\wdecisive}{$+-$}\n\\newcommand{\\wupperhand}{$\\pm$}\n"
      "\\newcommand{\\wbetter}{$+=$}\n\\newcommand{\\bdecisive}{$-+$}\n\\newcommand{\\bupperhand}{$\\mp$}\n"
      "\\newcommand{\\bbetter}{$=+$}\n\\newcommand{\\equal}{$=$}\n");
  WriteFileText(run.dir + "/sty/a4wide.sty", "\\ProvidesPackage{a4wide}\n");
  // TEXINPUTS puts ./sty ahead of installed packages, and its trailing colon keeps the default
  // search path, where article.cls is found.
  std::string complaints = ToolComplaints(
      "/usr/bin/pdflatex", run.dir,
      "TEXINPUTS=./sty: timeout 120 pdflatex -interaction=nonstopmode -halt-on-error -no-shell-escape "
      "games.pgn.tex");
  if (complaints == "skipped") GTEST_SKIP() << "pdflatex is not installed: LaTeX check skipped";
  // pdflatex reports its errors on standard output, so a failure shows up here as the exit status,
  // and the explanation comes from tool.out.
  EXPECT_EQ(complaints, "") << ReadFileText(run.dir + "/tool.out");
}

TEST(Annotation, FiltersAndTheirErrors) {
  // Jones has two rows, one for the sentence and one for its effect: he is Black in kBlunder, so
  // the first comment stands below e5 and not below e4.
  const struct {
    std::string command;
    std::string expected;  // in the output file, or on standard output when `on_stdout`
    bool on_stdout;
  } cases[] = {
      {"annotate g.pgn w 1 0.5 2\n",
       "{annotating only white moves.}\n{using a scoring margin of +0.50 pawns.}\n"
       "{search time limit is 2.00}\n\n",
       false},
      {"annotate g.pgn b 1 0 1\n", "{annotating only black moves.}\n", false},
      {"annotate g.pgn bw 1 0 1\n", "{annotating both black and white moves.}\n", false},
      {"annotate g.pgn Jones 1 -1 1\n", "{annotating for player Jones}\n", false},
      {"annotate g.pgn Jones 1 -1 1\n", "\n\n  1.      e4      e5\n                ({3:", false},
      {"annotate g.pgn Nobody 1 0 1\n", "Player name doesn't match any PGN name tag, retry\n", true},
      {"annotate g.pgn x 1 0 1\n", "invalid color, retry\n", true},
      {"annotate g.pgn w 1 0\n", "usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n", true},
      {"annotate none.pgn w 1 0 1\n", "unable to open none.pgn for input\n", true},
  };
  for (const auto& c : cases) {
    EngineRun run = Annotate("g.pgn", kBlunder, c.command);
    std::string text = c.on_stdout ? run.out : ReadFileText(run.dir + "/g.pgn.qvt");
    EXPECT_TRUE(Contains(text, c.expected)) << c.command << text;
  }
  // A filter error comes after the game's header; no move follows it, and the game's
  // trailer closes the file (the LaTeX environments included).
  const std::pair<std::string, std::string> errors[] = {
      {"Nobody", "{annotating for player Nobody}\n{using a scoring margin of +0.00 pawns.}\n"},
      {"x", "[Annotator \"Tavrok v"},
  };
  for (const auto& [filter, sentence] : errors) {
    EngineRun run = Annotate("g.pgn", kBlunder, "annotate g.pgn " + filter + " 1 0 1\n");
    std::string pgn = ReadFileText(run.dir + "/g.pgn.qvt");
    // The 29 characters are the first two tag lines, 18 and 11 long. The input has no Site tag, so
    // the engine supplies "?".
    EXPECT_EQ(pgn.substr(0, 29), "[Event \"Blunder\"]\n[Site \"?\"]\n") << filter;
    EXPECT_TRUE(Contains(pgn, sentence)) << filter << "\n" << pgn;
    EXPECT_TRUE(EndsWith(pgn, "{search time limit is 1.00}\n\n\n       0-1 \n")) << filter << "\n" << pgn;
    // The engine prints each move as it replays a game; without this line, it stopped before the
    // first move.
    EXPECT_FALSE(Contains(run.out, "White(1): e4")) << filter << "\n" << run.out;
    run = Annotate("g.pgn", kBlunder, "annotatet g.pgn " + filter + " 1 0 1\n");
    std::string tex = ReadFileText(run.dir + "/g.pgn.tex");
    // The counts are compared with each other, not with a fixed number, so the check holds whether
    // or not the environment was opened before the error.
    EXPECT_EQ(CountOf(tex, "\\begin{mainline}"), CountOf(tex, "\\end{mainline}")) << filter << "\n" << tex;
    EXPECT_EQ(CountOf(tex, "\\begin{flushright}"), 1) << filter << "\n" << tex;
    EXPECT_TRUE(EndsWith(tex, " } \\end{flushright}\n\n\\end{document}\n")) << filter << "\n" << tex;
  }
}

TEST(Annotation, MarginsRangesAndAlternatives) {
  // Only the queen's loss falls three pawns short of the best.
  EngineRun run = Annotate("g.pgn", kBlunder, "annotate g.pgn w 1- 3 1\n");
  std::string pgn = ReadFileText(run.dir + "/g.pgn.qvt");
  // One annotated move gives two comments when the number of lines is left out: the move played
  // and one alternative.
  EXPECT_EQ(CountOf(pgn, "({"), 2) << pgn;
  EXPECT_TRUE(Contains(pgn, "  2.     Qh5     Nc6\n  3.   Qxe5+\n                ({3:-9")) << pgn;
  EXPECT_TRUE(Contains(pgn, "$19)\n                ({3:")) << pgn;
  // Three alternatives below the move played, each with its own line.
  run = Annotate("g.pgn", kBlunder, "annotate g.pgn w 3 3 1 3\n");
  pgn = ReadFileText(run.dir + "/g.pgn.qvt");
  // The range "3" is move 3 alone, so the four comments are the move played plus the three
  // alternatives asked for.
  EXPECT_EQ(CountOf(pgn, "({"), 4) << pgn;
  // "2-" is move 2 to the end; nmoves 0 is one line: the move played, at every move.
  run = Annotate("g.pgn", kBlunder, "annotate g.pgn b 2- -1 1 0\n");
  pgn = ReadFileText(run.dir + "/g.pgn.qvt");
  EXPECT_TRUE(Contains(pgn, "  1.      e4      e5\n  2.     Qh5     Nc6\n                ({3:")) << pgn;
  EXPECT_TRUE(Contains(pgn, "  3.   Qxe5+    Nxe5\n                ({3:")) << pgn;
  // The two comments belong to Nc6 and Nxe5; e5 lies before the range.
  EXPECT_EQ(CountOf(pgn, "({"), 2) << pgn;
}

TEST(Annotation, SuggestedMovesOfSearchedMoves) {
  // The variation replaces White's second move, so f4 is the suggestion to be scored beside Nf3.
  const std::string game = "[White \"A\"]\n[Black \"B\"]\n\n1. e4 e5 2. Nf3 (2. f4 exf4) Nc6 *\n";
  EngineRun run = Annotate("g.pgn", game, "annotate g.pgn w 2 -1 1\n");
  std::string pgn = ReadFileText(run.dir + "/g.pgn.qvt");
  EXPECT_TRUE(Contains(pgn, "                ({suggested 3:")) << pgn;
  EXPECT_TRUE(Contains(pgn, "} f4 ")) << pgn;
  // The range ends before move 2, where the variation hangs, so its move must not be searched or
  // mentioned.
  run = Annotate("g.pgn", game, "annotate g.pgn w 1-1 -1 1\n");
  EXPECT_FALSE(Contains(ReadFileText(run.dir + "/g.pgn.qvt"), "suggested"));
}

TEST(Annotation, TheGameInProgressKeepsItsRecord) {
  // Move 9 lies beyond the end of kBlunder, so the game is replayed without any comment and only
  // the game records matter.
  EngineRun run = Annotate("g.pgn", kBlunder, "d4\nannotate g.pgn w 9 0 1\nhistory\n");
  std::string first = ReadFileText(run.dir + "/game.001");
  // Each record line takes ten bytes, so 20 bytes are d4 and the engine's reply. The reply itself
  // is left open; only the d4 line is compared.
  EXPECT_EQ(first.size(), 20u) << first;
  EXPECT_EQ(first.substr(0, 10), "       d4\n");
  EXPECT_EQ(ReadFileText(run.dir + "/game.002"), "       e4\n       e5\n      Qh5\n      Nc6\n    Qxe5+\n     Nxe5\n");
  // After the command, history shows the annotated game, not the one that began with d4.
  EXPECT_TRUE(Contains(run.out, "  3  Qxe5+       Nxe5      \n")) << run.out;
}

TEST(Annotation, AGameStopsAtAMoveThatIsNotLegal) {
  std::string games =
      "[White \"A\"]\n[Black \"B\"]\n\n1. e4 e5 2. Nf3 Ke7 3. Ke2 Kxe2 Qh5 *\n\n" + std::string(kBlunder);
  EngineRun run = Annotate("g.pgn", games, "annotate g.pgn w 9 0 1\n");
  EXPECT_TRUE(Contains(run.out, "illegal move 3... Kxe2: the game is annotated up to the move before it.\n"))
      << run.out;
  std::string pgn = ReadFileText(run.dir + "/g.pgn.qvt");
  // The first game keeps its last legal move and its own result, and the next header follows
  // directly; the Qh5 left over after the illegal move appears nowhere.
  EXPECT_TRUE(Contains(pgn, "  3.     Ke2\n       * \n[Event \"Blunder\"]")) << pgn;
  EXPECT_EQ(CountOf(pgn, "[Event"), 2) << pgn;
}

TEST(Annotation, InputsThatAreNoFileOfGamesCreateNothing) {
  // At 130 characters the name is three over the limit. The cases end it with a space, a semicolon
  // and a tab, so each separator is tried.
  const std::string long_name(130, 'g');
  const struct {
    std::string input;
    std::string expected;
  } cases[] = {
      {"annotate " + long_name + " w 1 0 1\n", "annotate: a file name holds at most 127 characters.\n"},
      {"annotateh " + long_name + ";w 1 0 1\n", "annotateh: a file name holds at most 127 characters.\n"},
      {"xboard\nannotatet " + long_name + "\tw 1 0 1\n", "Error (name too long): annotatet\n"},
      {"annotate adir w 1 0 1\n", "unable to open adir for input\n"},
      {"annotateh /dev/zero w 1 0 1\n", "unable to open /dev/zero for input\n"},
      {"annotatet /dev/null w 1 0 1\n", "unable to open /dev/null for input\n"},
  };
  for (const auto& c : cases) {
    std::string dir = MakeTempDir();
    // The name cut to what a word keeps names a file of games: it must not be read.
    WriteFileText(dir + "/" + long_name.substr(0, 127), kBlunder);
    // On Linux, fopen can open a directory for reading and only the later read fails, so a
    // successful open alone does not show that the input is a file.
    mkdir((dir + "/adir").c_str(), 0755);
    EngineRun run = RunEngine(c.input + "quit\n", "", {}, dir, 30);
    EXPECT_EQ(run.status, 0) << c.input;
    EXPECT_TRUE(Contains(run.out, c.expected)) << c.input << run.out;
    EXPECT_FALSE(Contains(run.out, "White(1): e4")) << c.input << run.out;
    // These are the endings written by annotate, annotateh and annotatet in turn.
    for (const char* extension : {".qvt", ".html", ".tex"}) {
      EXPECT_NE(access((dir + "/adir" + extension).c_str(), F_OK), 0) << c.input;
      EXPECT_NE(access((dir + "/" + long_name.substr(0, 127) + extension).c_str(), F_OK), 0) << c.input;
    }
  }
}

TEST(Annotation, TagEscapesAreKeptOverEveryPass) {
  const std::string site = "[Site \"Ba\\\\ck \\\"q\\\"\"]\n";
  // In the file this value ends in an escaped backslash just before the closing quote. A reader
  // that took the last backslash and the quote as an escaped quote would run past the end of the
  // tag.
  const std::string white = "[White \"A \\\\\"]\n";
  std::string dir = MakeTempDir();
  WriteFileText(dir + "/g.pgn",
                "[Event \"E\"]\n" + site + white + "[Black \"B\"]\n[Result \"*\"]\n\n1. e4 e5 *\n");
  RunEngine("sd 2\nannotate g.pgn w 1 0 1\nquit\n", "", {}, dir);
  // Output is named after its input, so the renamed first result yields once.pgn.qvt on the second
  // pass and both stay available for comparison.
  std::rename((dir + "/g.pgn.qvt").c_str(), (dir + "/once.pgn").c_str());
  RunEngine("sd 2\nannotate once.pgn w 1 0 1\nread g.pgn\nsavegame saved.pgn\nquit\n", "", {}, dir);
  RunEngine("read saved.pgn\nsavegame again.pgn\nquit\n", "", {}, dir);
  for (const char* name : {"once.pgn", "once.pgn.qvt", "saved.pgn", "again.pgn"}) {
    std::string pgn = ReadFileText(dir + "/" + name);
    // The tags are compared in escaped form, so a pass that dropped a backslash or doubled one
    // again would fail here.
    EXPECT_TRUE(Contains(pgn, site) && Contains(pgn, white)) << name << "\n" << pgn;
    std::string complaints =
        ToolComplaints("/usr/games/pgn-extract", dir, std::string("/usr/games/pgn-extract -s ") + name);
    // A missing checker skips only this step; the remaining files still get their tag comparison.
    if (complaints == "skipped") continue;
    EXPECT_EQ(complaints, "") << name << "\n" << pgn;
  }
}

// A game whose Black moves are all annotated, and its position after the last move.
constexpr const char* kShortGame =
    "[Event \"T\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n";
// The position after 3... a6, with White to move and all castling rights left, as savepos writes
// it.
constexpr const char* kShortGameEnd =
    "setboard r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq\n";

// Both annotations of kShortGame whole, and the lines after them run after them.
void ExpectWholeAnnotations(const std::string& dir, const std::string& what) {
  std::string pgn = ReadFileText(dir + "/g.pgn.qvt");
  for (const char* move : {"e5", "Nc6", "a6"})
    EXPECT_TRUE(Contains(pgn, std::string(move) + "\n                ({4:")) << what << ": " << move;
  // The result line closes the file, so an annotation cut short by a later input line would fail
  // here.
  EXPECT_TRUE(EndsWith(pgn, ")\n\n       1-0 \n")) << what << "\n" << pgn;
  EXPECT_TRUE(EndsWith(ReadFileText(dir + "/g.pgn.html"), "       1-0 <br>\n<br>\n</BODY>\n</HTML>\n"))
      << what;
  // savepos comes after both annotations in the input, so the final position in p.txt shows that
  // it waited for them; run earlier, it would have saved another position.
  EXPECT_EQ(ReadFileText(dir + "/p.txt"), std::string(kShortGameEnd) + "exit\n") << what;
  std::string complaints =
      ToolComplaints("/usr/games/pgn-extract", dir, "/usr/games/pgn-extract -s g.pgn.qvt");
  if (complaints == "skipped") return;
  EXPECT_EQ(complaints, "") << what << "\n" << pgn;
}

TEST(Annotation, LinesThatArriveMeanwhileRunAfterIt) {
  // Both commands cover Black's three moves, and the second must wait for the first just as the
  // lines after them must.
  const std::string both = "annotate g.pgn b 1-3 -1 1\nannotateh g.pgn b 1-3 -1 1\n";
  const std::pair<const char*, std::string> cases[] = {
      {"under xboard", "xboard\nsd 4\n" + both + "savepos p.txt\nquit\n"},
      {"from analysis", "xboard\nsd 4\nanalyze\n" + both + "exit\nsavepos p.txt\nquit\n"},
      {"at the console from a pipe", "sd 4\n" + both + "savepos p.txt\nquit\n"},
  };
  for (const auto& [what, input] : cases) {
    std::string dir = MakeTempDir();
    WriteFileText(dir + "/g.pgn", kShortGame);
    EngineRun run = RunEngine(input, "", {}, dir);
    EXPECT_EQ(run.status, 0) << what;
    ExpectWholeAnnotations(dir, what);
  }
}

TEST(Annotation, LinesTypedAtTheConsoleRunAfterIt) {
  std::string dir = MakeTempDir();
  WriteFileText(dir + "/g.pgn", kShortGame);
  TerminalSession terminal(dir);
  ASSERT_GT(terminal.Pid(), 0);
  // Typed at once: the lines wait on the terminal while the engine annotates.
  terminal.Type("sd 4\nannotate g.pgn b 1-3 -1 1\nannotateh g.pgn b 1-3 -1 1\nsavepos p.txt\nquit\n");
  // quit is the last line typed, so a normal exit also shows that the waiting lines were read
  // through to the end.
  EXPECT_EQ(terminal.WaitForExit(60), 0) << terminal.Output();
  ExpectWholeAnnotations(dir, "at a terminal");
}

}  // namespace
