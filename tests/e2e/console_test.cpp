// The console front door: start-up, command-line and rc-file options, the numbered
// log and game-record files, and the settings replies, through the real binary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/test_support.h"

namespace {

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace

TEST(ConsoleStartup, GreetsPromptsAndEndsAtTheEndOfInput) {
  EngineRun run = RunEngine("\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Contains(run.out, "unable to open book file [" + run.dir + "/book.bin].\nbook is disabled\n")) << run.out;
  // The blank line answers the first prompt and the end of input the second. Typed text is not
  // echoed, so the two prompts stand side by side.
  EXPECT_TRUE(Contains(run.out, "\nTavrok v30.0\n\nWhite(1): White(1): ")) << run.out;
  EXPECT_TRUE(Exists(run.dir + "/log.001"));
  EXPECT_TRUE(Exists(run.dir + "/game.001"));
  EXPECT_TRUE(Contains(ReadFileText(run.dir + "/log.001"), "White(1): \n")) << ReadFileText(run.dir + "/log.001");
}

TEST(ConsoleStartup, ReportsUnknownCommandLineAndRcFileOptions) {
  std::string dir = MakeTempDir();
  WriteFileText(dir + "/tavrok.rc", "noise 5\nfrobnicate now\n# a comment\n");
  // The numbers are taken as a time control, so only zork may be reported. The unknown rc line, by
  // contrast, is quoted whole and not just by its first word.
  EngineRun run = RunEngine("noise\n", "zork 40 120", {}, dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Contains(run.out, "ERROR \"zork\" is unknown command-line option\n")) << run.out;
  EXPECT_FALSE(Contains(run.out, "\"40\"")) << run.out;
  EXPECT_FALSE(Contains(run.out, "\"120\"")) << run.out;
  EXPECT_TRUE(Contains(run.out, "noise level set to 5.\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "ERROR \"frobnicate now\" is unknown rc-file option\n")) << run.out;
  // The rc file runs before the greeting.
  EXPECT_LT(run.out.find("noise level set to 5."), run.out.find("Tavrok v30.0"));
}

TEST(ConsoleStartup, AnnouncesTheProtocolFirstWhenAsked) {
  EngineRun by_variable = RunEngine("", "", {{"TAVROK_XBOARD", "1"}});
  // rfind with position 0 tests for a prefix: the feature line has to be the very first output,
  // ahead of the greeting.
  EXPECT_EQ(by_variable.out.rfind("feature done=0\n", 0), 0u) << by_variable.out;
  EngineRun by_argument = RunEngine("", "xboard");
  EXPECT_EQ(by_argument.out.rfind("feature done=0\n", 0), 0u) << by_argument.out;
  // The argument also switches xboard mode on: no prompts.
  EXPECT_FALSE(Contains(by_argument.out, "White(1): ")) << by_argument.out;
  EngineRun plain = RunEngine("");
  EXPECT_FALSE(Contains(plain.out, "feature done=0")) << plain.out;
}

TEST(ConsoleStartup, TimeControlArgumentsSetMovesAndMinutes) {
  // The first argument is the number of moves, the second the minutes; the pair fills both the
  // primary and the secondary control.
  EngineRun run = RunEngine("info\n", "40 120");
  EXPECT_TRUE(Contains(run.out, "40 moves/120 minutes 0 seconds primary time control\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "40 moves/120 minutes 0 seconds secondary time control\n")) << run.out;
  // The opponent's clock and the moves to the control follow the arguments, so the
  // first budget is the control's share of the time, not a cut for being behind.
  struct Case {
    const char* args;
    const char* budget;
  };
  // 40 moves in 5 minutes give 300 s / 40 = 7.50 s a move. A whole game in 30 minutes has no move
  // count, yet its limit also equals 1800 s / 40 = 45.00 s. The figure in brackets is seven times
  // the limit: 52.50 s, and 315 s or 5:15.
  for (const Case& c : {Case{"40 5", "time surplus   0.00  time limit 7.50 (52.50)\n"},
                        Case{"0 30", "              time limit 45.00 (5:15)\n"}}) {
    EngineRun searched = RunEngine("info\nsd 1\ngo\n", c.args);
    EXPECT_TRUE(Contains(searched.out, c.budget)) << c.args << "\n" << searched.out;
    EXPECT_FALSE(Contains(searched.out, "is behind")) << c.args << "\n" << searched.out;
  }
  EngineRun sudden_death = RunEngine("info\n", "0 30");
  EXPECT_TRUE(Contains(sudden_death.out, " game/30 minutes primary time control\n")) << sudden_death.out;
}

TEST(ConsoleLogFiles, TakeTheFirstFreeNumber) {
  std::string dir = MakeTempDir();
  // Only log files are in the way, yet the game record must take number 6 too, because the pair
  // shares one number.
  for (int n = 1; n <= 5; n++) WriteFileText(dir + "/log.00" + std::to_string(n), "old\n");
  EngineRun run = RunEngine("", "", {}, dir);
  EXPECT_TRUE(Exists(dir + "/log.006"));
  EXPECT_TRUE(Exists(dir + "/game.006"));
  EXPECT_EQ(ReadFileText(dir + "/log.005"), "old\n");
}

TEST(ConsoleLogFiles, ContinueWithoutEarlierFilesStartsAFreshPair) {
  // The argument c asks to continue the last game. Without earlier files it must fall back to a
  // normal start instead of stopping.
  EngineRun run = RunEngine("", "c");
  EXPECT_TRUE(Contains(run.out, "\nsorry.  nothing to continue.\n\n")) << run.out;
  EXPECT_TRUE(Exists(run.dir + "/log.001"));
  EXPECT_TRUE(Exists(run.dir + "/game.001"));
}

TEST(ConsoleLogFiles, ContinueAppendsToTheLastLog) {
  std::string dir = MakeTempDir();
  WriteFileText(dir + "/log.001", "first game\n");
  WriteFileText(dir + "/game.001", "");
  WriteFileText(dir + "/log.002", "second game\n");
  WriteFileText(dir + "/game.002", "");
  // Two pairs exist, so continuing has to pick number 2, the highest. The old text must still open
  // log.002 with the new command after it, and log.001 must be untouched.
  EngineRun run = RunEngine("noise 7\n", "c", {}, dir);
  EXPECT_FALSE(Contains(run.out, "nothing to continue")) << run.out;
  EXPECT_FALSE(Exists(dir + "/log.003"));
  std::string log = ReadFileText(dir + "/log.002");
  EXPECT_EQ(log.rfind("second game\n", 0), 0u) << log;
  EXPECT_TRUE(Contains(log, "White(1): noise 7\n")) << log;
  EXPECT_EQ(ReadFileText(dir + "/log.001"), "first game\n");
}

TEST(ConsoleLogFiles, ContinueReplaysTheLastGame) {
  std::string dir = MakeTempDir();
  WriteFileText(dir + "/log.001", "old log\n");
  // One move to a line, right-aligned in nine columns, as in a record the engine writes. Replaying
  // both brings the prompt to White(2). The record must come out unchanged, since writing the
  // replayed moves again would double them.
  WriteFileText(dir + "/game.001", "       e4\n       e5\n");
  EngineRun run = RunEngine("savepos\n", "c", {}, dir);
  EXPECT_TRUE(Contains(run.out, "White(2): setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq\n"))
      << run.out;
  EXPECT_EQ(ReadFileText(dir + "/game.001"), "       e4\n       e5\n");
  EXPECT_EQ(ReadFileText(dir + "/log.001").rfind("old log\n", 0), 0u);
}

TEST(ConsoleLogFiles, ANewGameSkipsNumbersInUse) {
  std::string dir = MakeTempDir();
  WriteFileText(dir + "/log.002", "finished\n");
  WriteFileText(dir + "/game.002", "       d4\n");
  // The first game takes number 1. For the second, number 2 is in use, so "new" has to go on to 3
  // rather than add one and overwrite the finished game.
  EngineRun run = RunEngine("sd 1\ne4\nnew\nnoise 5\n", "", {}, dir);
  EXPECT_EQ(ReadFileText(dir + "/log.002"), "finished\n");
  EXPECT_EQ(ReadFileText(dir + "/game.002"), "       d4\n");
  EXPECT_TRUE(Contains(ReadFileText(dir + "/log.001"), "White(1): e4\n"));
  EXPECT_TRUE(Contains(ReadFileText(dir + "/log.003"), "White(1): noise 5\n")) << run.out;
}

TEST(ConsoleLogFiles, AllNumbersTakenKeepsEveryFileAndWarns) {
  std::string dir = MakeTempDir();
  char name[32];
  for (int n = 1; n <= 300; n++) {
    std::snprintf(name, sizeof name, "/log.%03d", n);
    WriteFileText(dir + name, "kept\n");
  }
  WriteFileText(dir + "/game.300", "     e4\n");
  // With no number free the engine must still run and exit with 0. Number 300 is the pair to
  // check, since a search that merely stopped at its upper limit would overwrite it.
  EngineRun run = RunEngine("noise 7\n", "", {}, dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Contains(run.out, "WARNING: log numbers 1 to 300 are all in use")) << run.out;
  EXPECT_EQ(ReadFileText(dir + "/log.300"), "kept\n");
  EXPECT_EQ(ReadFileText(dir + "/game.300"), "     e4\n");
}

TEST(ConsoleSettings, RepliesAsDocumented) {
  // Each row is one typed line and a text its output must contain. Extension values are pulled
  // into range, so check 2 gives 1.00 and -1 gives 0.00, while "store 40" is refused. A bad or
  // partial command may print its usage and then the standing setting, as "mode xyz" does;
  // "selective 2" prints the usage and still sets the minimum. Two adjacent prompts, as for
  // "display bogus", mean no reply at all.
  const struct {
    const char* line;
    const char* reply;
  } cases[] = {
      {"display *",
       "display time for moves\ndisplay variation when it changes.\ndisplay variation at end of iteration.\n"
       "display basic search stats.\ndisplay extended search stats.\ndisplay ply-1 moves as they are searched.\n"
       "display move numbers in variations.\ndisplay general messages.\nWhite(1): "},
      {"display no", "don't display time for moves played in game.\n"},
      {"display m", "display move numbers in variations.\n"},
      {"display bogus", "White(1): White(1): "},
      {"extensions check 0.51",
       "one-reply extension..................0.75\nin-check extension...................0.50\n"
       "recapture extension..................0.75\npushpp extension.....................0.75\n"
       "mate thrt extension..................0.75\n"},
      {"extensions",
       "one-reply extension..................0.00\nin-check extension...................0.00\n"
       "recapture extension..................0.00\npushpp extension.....................0.00\n"
       "mate thrt extension..................0.00\n"},
      {"extensions check 2", "in-check extension...................1.00\n"},
      {"extensions check -1", "in-check extension...................0.00\n"},
      {"selective 0 0", "null move disabled.\n"},
      {"selective 0 3", "null depth set to -1/3 (min/max)\n"},
      {"selective 2", "usage: selective min max\nnull depth set to 2/3 (min/max)\n"},
      {"mode xyz", "usage:  mode normal|tournament\nnormal mode.\n"},
      {"mode tournament",
       "use 'settc' command if a game is restarted after tavrok\nhas been terminated for any reason.\n"
       "tournament mode.\n"},
      {"noise", "usage:  noise <n>\n"},
      {"noise 2000", "noise level set to 2000.\n"},
      {"learn 0", "book learning disabled\nresult learning disabled\nposition learning disabled\n"},
      {"learn 0.5 -1", "learning trigger =    0.50\nlearning cutoff =   -1.00\n"},
      {"output", "usage:  output long|short\nWhite(1): "},
      {"output long", "output moves in long algebraic format\n"},
      {"output sideways", "usage:  output long|short\noutput moves in short algebraic format\n"},
      {"ansi", "usage:  ansi on|off\n"},
      {"alarm", "usage:  alarm on|off\n"},
      {"batch maybe", "usage:  batch on|off\n"},
      {"swindle", "usage:  swindle on|off\n"},
      {"speech", "usage:  speech on|off\n"},
      {"speech on", "Audio output enabled\n"},
      {"asymmetry on", "asymmetric evaluation enabled\n"},
      {"show", "usage:  show book\n"},
      {"show b", "show book statistics\n"},
      {"trace", "Sorry, but I can't display traces unless compiled with -DTRACE\nusage:  trace <depth>\n"},
      {"trace 4", "Sorry, but I can't display traces unless compiled with -DTRACE\ntrace=4\n"},
      {"store", "usage:  store <value>\n"},
      {"store 40", "ERROR.  -32 <= score <= 32 is an acceptable value\n"},
      {"bookw", "frequency (freq)..............1.00\nstatic evaluation (eval)......0.50\n"
                "learning (learn)..............1.00\nCAP (CAP score)...............0.70\n"},
      {"info",
       "Tavrok version 30.0\nhash table memory =         3M bytes.\npawn hash table memory =  768K bytes.\n"
       "EGTB cache memory =         1M bytes.\n60 moves/30 minutes 0 seconds primary time control\n"
       "30 moves/15 minutes 0 seconds secondary time control\nfrequency (freq)..............1.00\n"},
  };
  for (const auto& c : cases) {
    // A new engine for each row starts from the defaults, so the order of rows does not matter:
    // "extensions", which sets every value to 0.00, cannot affect the rows after it.
    EngineRun run = RunEngine(std::string(c.line) + "\n");
    EXPECT_TRUE(Contains(run.out, c.reply)) << c.line << "\n" << run.out;
  }
}

TEST(ConsoleSettings, ChangesStandUntilChangedAgain) {
  // The mode change comes after the eval setting, so the second bookw shows 0.10 for it and not
  // the typed 0.25; learning stays at 1.00. General messages must be switched off before "noise
  // 9", or its reply would be printed.
  EngineRun run = RunEngine("bookw eval 0.25\nmode match\nbookw\ndisplay nogeneral\nnoise 9\ndisplay *\n");
  EXPECT_TRUE(Contains(run.out, "frequency (freq)..............0.20\nstatic evaluation (eval)......0.10\n"
                                "learning (learn)..............1.00\nCAP (CAP score)...............0.10\n"))
      << run.out;
  // General messages are off: the noise reply is hidden and "display *" omits its line.
  EXPECT_FALSE(Contains(run.out, "noise level set to 9.")) << run.out;
  EXPECT_FALSE(Contains(run.out, "display general messages.")) << run.out;
  // Without this line the check above would also pass if "display *" printed nothing.
  EXPECT_TRUE(Contains(run.out, "display move numbers in variations.\n")) << run.out;
}

TEST(ConsoleCommandFiles, InputRunsAFileThenReturnsToStandardInput) {
  std::string dir = MakeTempDir();
  WriteFileText(dir + "/cmds", "noise 11\nnoise 12\n");
  // The file has no exit line, so its end alone must bring the engine back to standard input for
  // "noise 13".
  EngineRun run = RunEngine("input cmds\nnoise 13\n", "", {}, dir);
  size_t a = run.out.find("noise level set to 11.");
  size_t b = run.out.find("noise level set to 12.");
  size_t c = run.out.find("noise level set to 13.");
  // Only c needs this check. A missing 11 or 12 gives npos, which fails a comparison below, but a
  // missing 13 would satisfy EXPECT_LT(b, c).
  ASSERT_NE(c, std::string::npos) << run.out;
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  // A file that is not there and a missing name get different replies, and the engine goes on
  // reading after the first.
  EngineRun missing = RunEngine("input nowhere\ninput\n");
  EXPECT_TRUE(Contains(missing.out, "file does not exist.\n")) << missing.out;
  EXPECT_TRUE(Contains(missing.out, "usage:  input <filename>\n")) << missing.out;
}

TEST(ConsoleCommandFiles, ShellEscapeNeverRunsUnderAFrontEnd) {
  // The touched file is the witness: it would appear in the engine's directory, as it does in the
  // later test that runs the same escape without xboard.
  EngineRun run = RunEngine("xboard\n!touch shell-ran\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(Exists(run.dir + "/shell-ran"));
}

TEST(ConsoleSettings, InfoShowsSuddenDeathWithItsIncrement) {
  // Zero moves, 5 minutes and an increment of 90 seconds. The expected text runs unbroken from the
  // cache line to the book weights, so a secondary control line in between would fail.
  EngineRun run = RunEngine("level 0 5 90\ninfo\n");
  EXPECT_TRUE(Contains(run.out, "EGTB cache memory =         1M bytes.\n game/5 minutes primary time control\n"
                                "increment 90 seconds.\nfrequency (freq)")) << run.out;
}

TEST(ConsoleCommandFiles, ExitInAFileLeavesItAndTheShellEscapeRuns) {
  std::string dir = MakeTempDir();
  // Here exit ends the file and not the engine: "noise 22" after it is never read, while the lines
  // waiting on standard input still run.
  WriteFileText(dir + "/cmds", "noise 21\nexit\nnoise 22\n");
  EngineRun run = RunEngine("input cmds\n!touch shell-ran\nnoise 23\n", "", {}, dir);
  EXPECT_TRUE(Contains(run.out, "noise level set to 21.")) << run.out;
  EXPECT_FALSE(Contains(run.out, "noise level set to 22.")) << run.out;
  EXPECT_TRUE(Contains(run.out, "noise level set to 23.")) << run.out;
  EXPECT_TRUE(Exists(dir + "/shell-ran"));
}
