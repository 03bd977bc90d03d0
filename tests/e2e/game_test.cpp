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

// Scripts a chess engine through its standard input and checks what comes back: its output, and
// the files it leaves in the run's directory. A run takes its input as one text, so the commands
// of a test share one session and their order matters. The numbered log and game record are read
// after the engine has ended. PGN that the engine saves is read back by the engine itself and,
// where the tool named here is installed, also checked by that outside program.
constexpr const char* kPgnTool = "/usr/games/pgn-extract";

// The last line gets its newline too, so further commands can be appended directly. An empty list
// gives an empty text.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Runs the engine under the protocol in force mode with `moves`, then `tail`.
EngineRun RunForced(const std::vector<std::string>& moves, const std::string& tail = "") {
  // A non-empty tail must end with a newline, or its last command would run together with "quit":
  // "undo" would be sent as "undoquit".
  return RunEngine("xboard\nforce\n" + Lines(moves) + tail + "quit\n");
}

// The rook shuttles between h1 and h2 while the king steps between a8 and a7. The starting
// position comes back after the engine's second reply and again after its fourth, which is the
// claim "after my move". The fifth rook move then repeats the position after Rh2 for the third
// time, which is the claim on the opponent's move. Resigning is turned off because Black is a rook
// and a bishop down and has to play on.
TEST(DrawClaims, ConsoleClaimsOfTheOpponentAndOfTheEngine) {
  // Black's king has one legal move in each position, so the engine's replies are forced.
  EngineRun run = RunEngine(
      "resign 0\nsetboard k1B5/2K5/8/8/8/8/8/7R w - - 0 1\nsd 2\n"
      "Rh2\nRh1\nRh2\nRh1\nRh2\nquit\n");
  EXPECT_TRUE(Contains(run.out, "I claim a draw by 3-fold repetition after my move.")) << run.out;
  EXPECT_TRUE(Contains(run.out, "I claim a draw by 3-fold repetition.")) << run.out;
  // The braced result text belongs to the protocol form, which the force-mode tests below expect.
  // At the console only the claims are wanted.
  EXPECT_FALSE(Contains(run.out, "{Drawn by 3-fold repetition}")) << run.out;
}

TEST(Clock, ControlTexts) {
  // The minutes line shows whole minutes: 0:30 is reported as 0 and 2:30 as 2. For "operator 9a"
  // both the complaint and the 9 read before the bad character are expected.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"level 40 5 0", {"40 moves/5 minutes primary time control\n", "0:05 (Tavrok)"}},
      {"level 0 5 3", {" game/5 minutes primary time control\n", "increment 3 seconds.\n"}},
      {"level 40 0:30 0", {"40 moves/0 minutes primary time control\n"}},
      {"level 0 2:30 1", {" game/2 minutes primary time control\n", "increment 1 seconds.\n"}},
      {"level 0 1 0.5", {" game/1 minutes primary time control\n", "increment 0.50 seconds.\n"}},
      {"operator 1:30", {"reserving 90 seconds per move for operator overhead.\n"}},
      {"operator 9a",
       {"illegal character in time, please re-enter\n",
        "reserving 9 seconds per move for operator overhead.\n"}},
      {"level 40", {"usage:  level <nmoves> <stime> <inc>\n"}},
  };
  for (const auto& [command, texts] : cases) {
    EngineRun run = RunEngine(command + "\nclock\nquit\n");
    for (const std::string& text : texts) EXPECT_TRUE(Contains(run.out, text)) << command << "\n" << run.out;
  }
}

TEST(Clock, TimeForfeitUnderTheProtocolWhenFlagIsOn) {
  // The clock here is in hundredths of a second, as the usage text of "otime" says, so 1 is 0.01
  // seconds. Without "flag on" even that must not end the game.
  EngineRun off = RunEngine("xboard\notime 1\nquit\n");
  EXPECT_FALSE(Contains(ReadFileText(off.dir + "/log.001"), "ran out of time")) << off.out;
  EngineRun on = RunEngine("xboard\nflag on\notime 100\notime 1\nquit\n");
  std::string log = ReadFileText(on.dir + "/log.001");
  // Two clock reports follow "flag on", but the result may be logged only once.
  EXPECT_EQ(CountOf(log, "0-1 {White ran out of time}\n"), 1) << log;
}

TEST(Clock, TimeLoopStopsAtTheEndOfInputOrExit) {
  // The first input ends while the loop is still asking, the second leaves it with "exit", and the
  // third with a negative time.
  const char* inputs[] = {"tt\n30\n", "tt\n30\nexit\nquit\n", "tt\n-1\nquit\n"};
  for (const char* input : inputs) {
    EngineRun run = RunEngine(input, "", {}, "", 20);
    EXPECT_EQ(run.status, 0) << input << run.out;
    EXPECT_GE(CountOf(run.out, "time used? "), 1) << input << run.out;
    // The upper bound catches a loop that keeps asking after its input has run out. With "30" and
    // then the end of input there is one prompt for the number and at most one more.
    EXPECT_LE(CountOf(run.out, "time used? "), 2) << input << run.out;
  }
}

TEST(Commands, RepliesAndUsageLines) {
  // The commands of a row run in one session, so a later one sees the settings of those before it.
  // Several rows pin limits: a resign threshold of 200 becomes 127, a usage of 80 becomes 50, and
  // move numbers stop at one million either way. Draw scores are in hundredths of a pawn, so -25
  // prints as -0.25.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"resign 0", {"disabled resignations.\n"}},
      {"resign 200 3", {"resign after 3 consecutive moves with score < -127.\n"}},
      {"resign -4", {"disabled resignations.\n"}},
      {"resign", {"result 0-1\n"}},
      {"draw offer\ndraw nooffer\ndraw accept\ndraw decline\ndraw maybe",
       {"offer draws\n", "do not offer draws\n", "accept draw offers\n", "decline draw offers\n",
        "usage: draw accept|decline|offer|nooffer\n"}},
      {"drawscore 1 2", {"usage:  drawscore <n>\n", "draw score set to    0.01 pawns.\n"}},
      {"drawscore -25", {"draw score set to   -0.25 pawns.\n"}},
      {"sd 5\ndepth 7\ndepth",
       {"search depth set to 5.\n", "search depth set to 7.\n", "usage:  depth <n>\n"}},
      {"st 1.5\nst", {"search time set to 1.50.\n", "usage:  st <time>\n"}},
      {"sn 1000", {"search nodes set to 1000.\n"}},
      {"mn 7\nmn", {"move number set to 7\n", "usage:  mn <move_number>\n", "White(7): "}},
      // Move numbers stay small enough for the record's slots.
      {"mn 2000000000\nmn -2000000000\nreset 2000000000\nsd 1\ne4",
       {"move number set to 1000000\n", "move number set to -1000000\n", "Black(1): "}},
      // Numbers at the ends of the range neither overflow nor upset the next search.
      {"whisper 2147483647\nrating 2147483647 -2147483648\nrating -2147483648 2147483647\n"
       "settc 2147483647 5 5\nsd 1\ne4",
       {"1000 moves to next time control (Tavrok)\n", "Black(1): "}},
      {"usage 80\nusage -70",
       {"time usage up front set to 50 percent increase/(-)decrease.\n",
        "time usage up front set to -50 percent increase/(-)decrease.\n"}},
      {"flag on\nflag off\nflag",
       {"end game on time forfeits\n", "ignore time forfeits\n", "usage:  flag on|off\n"}},
      {"surplus 2", {"time surplus set to   2:00.\n"}},
      {"settc 30 10 5",
       {"time remaining:  10:00 (tavrok).\n", "time remaining:   5:00 (opponent).\n",
        "30 moves to next time control (Tavrok)\n"}},
      {"time sd 30", {" game/30 minutes primary time control\n"}},
      {"time 40 120 sd 30 5",
       {"40 moves/120 minutes primary time control\n", "game/30 minutes secondary time control\n",
        "increment 5 seconds.\n"}},
      {"time cpu\ntime elapsed\ntime x",
       {"using cpu time\n", "using elapsed time\n", "usage:  time cpu|elapsed|<controls>\n"}},
      {"ponder off\nponder on\neasy\nhard\nponder",
       {"pondering disabled.\n", "pondering enabled.\n", "usage:  ponder off|on|<move>\n"}},
      {"otime\ntimeleft 10\nsettc 1\nlevel 1 2\noperator\nreset\nforce\nsearch",
       {"usage:  otime <time(unit=.01 secs))>\n", "usage:  timeleft <wtime> <btime>\n",
        "usage:  settc <moves> <ctime> <otime>\n", "usage:  level <nmoves> <stime> <inc>\n",
        "usage:  operator <seconds>\n", "usage:  reset <movenumber>\n", "usage:  force <move>\n",
        "usage:  search <move>\n"}},
      {"search Ke5", {"illegal move.\n"}},
  };
  for (const auto& [commands, texts] : cases) {
    EngineRun run = RunEngine(commands + "\nquit\n");
    // Each text may appear anywhere in the output; the order within a row is not checked.
    for (const std::string& text : texts) EXPECT_TRUE(Contains(run.out, text)) << commands << "\n" << run.out;
  }
}

TEST(Commands, ClockShowsOperatorErrorOnlyWhenTheReserveIsTooLarge) {
  EngineRun fine = RunEngine("operator 10\nclock 5 5\nquit\n");
  EXPECT_FALSE(Contains(fine.out, "ERROR:")) << fine.out;
  // In the notation that makes 1:30 ninety seconds, 0:10:00 is ten minutes a move, against ten
  // seconds in the run above. The clock settings are the same in both runs, so the reserve alone
  // makes the difference.
  EngineRun wrong = RunEngine("operator 0:10:00\nclock 5 5\nquit\n");
  EXPECT_TRUE(Contains(wrong.out, "ERROR:  resetting operator time to 0:00.\n")) << wrong.out;
}

TEST(DrawOffers, AnsweredAfterTheEnginesSearch) {
  // The offer is made before e4, and the answer is due once the engine has searched its reply. The
  // accepting rows prepare for it with "draw accept", a draw score of 5.00 pawns and move number
  // 40; the declining rows leave all three alone. "savegame" without a name prints the game, which
  // is why the Result tag is looked for in the output.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"sd 2\ndraw\ne4", {"Draw declined.\n"}},
      {"xboard\nsd 2\ndraw\ne4", {"tellics decline\n"}},
      {"sd 2\ndraw accept\ndrawscore 500\nmn 40\ndraw\ne4\nsavegame",
       {"Draw accepted.\n", "1/2-1/2 {Draw agreed}\n", "[Result \"1/2-1/2\"]\n"}},
      {"xboard\nsd 2\ndraw accept\ndrawscore 500\nmn 40\ndraw\ne4",
       {"tellics draw\n", "1/2-1/2 {Draw agreed}\n"}},
  };
  for (const auto& [commands, texts] : cases) {
    EngineRun run = RunEngine(commands + "\nquit\n");
    for (const std::string& text : texts) EXPECT_TRUE(Contains(run.out, text)) << commands << "\n" << run.out;
  }
}

// The "history" lines of a run.
std::string HistoryOf(const std::string& out) {
  // The search runs from the end, so the last history printed is the one returned. To get an
  // earlier one, a caller cuts the output off before the later one begins. Without any history the
  // result is empty, so two missing histories would compare equal.
  size_t at = out.rfind("    white       black\n");
  if (at == std::string::npos) return "";
  size_t end = out.find("\n\n", at);
  // The history ends at the first blank line, or at the end of the output if none follows.
  return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The standard error of the PGN tool run on `path`, or "skipped" without the tool.
std::string CheckWithPgnTool(const std::string& path, bool null_moves = false) {
  // Callers must tell this answer from a real complaint, so that a machine without the tool does
  // not fail the test.
  if (access(kPgnTool, X_OK) != 0) return "skipped";
  // Standard error goes to a file beside the PGN, and the converted games are thrown away. The
  // single quotes keep a path with spaces in one piece, but the path itself must hold no single
  // quote.
  std::string command = std::string(kPgnTool) + " -s " + (null_moves ? "--allownullmoves " : "") + "'" +
                        path + "' > /dev/null 2> '" + path + ".err'";
  // The returned text is neither empty nor "skipped", so a tool that cannot run fails the caller's
  // comparison with the empty string.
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
  // A slot of the record is ten bytes: the move right-aligned in nine characters, then a newline.
  // Half-move n therefore starts at byte 10 * (n - 1), and the sizes and substrings in other tests
  // rely on this. The moves of the variations must leave no slot, and castling typed with zeros is
  // stored with letters.
  EXPECT_EQ(ReadFileText(dir + "/game.001"),
            "       e4\n       e5\n      Nf3\n      Nc6\n      Bb5\n       a6\n      O-O\n");
}

TEST(Savegame, AGameTheEnginePlaysWithItselfIsValidPgn) {
  std::string input = "xboard\nsd 2\n";
  // One "go" is one half-move, and the engine moves for whichever side is to play. The game may
  // end before all 120 are used.
  for (int i = 0; i < 120; i++) input += "go\n";
  EngineRun run = RunEngine(input + "savegame self.pgn\nnew\nforce\nread self.pgn\nquit\n");
  std::string pgn = ReadFileText(run.dir + "/self.pgn");
  EXPECT_TRUE(Contains(pgn, "\n\n1. ")) << pgn;
  // More than 200 bytes means more than twenty half-moves, so the comparison on the next line
  // cannot pass on two empty or very short records.
  EXPECT_GT(ReadFileText(run.dir + "/game.001").size(), 200u);
  EXPECT_EQ(ReadFileText(run.dir + "/game.002"), ReadFileText(run.dir + "/game.001")) << pgn;
  std::string complaints = CheckWithPgnTool(run.dir + "/self.pgn");
  // The skip comes after the engine's own checks, so they count even where the tool is missing.
  if (complaints == "skipped") GTEST_SKIP() << kPgnTool << " is not installed: PGN check skipped";
  EXPECT_EQ(complaints, "") << pgn;
}

TEST(Savegame, PlayerNamesFollowTheEngine) {
  // "go" makes the engine play the side to move, here White, so the opponent's name has to end up
  // in the Black tag.
  EngineRun run = RunEngine("xboard\nsd 1\nname Bob\ngo\nsavegame out.pgn\nquit\n");
  std::string pgn = ReadFileText(run.dir + "/out.pgn");
  EXPECT_TRUE(Contains(pgn, "[White \"Tavrok 30.0\"]\n")) << pgn;
  EXPECT_TRUE(Contains(pgn, "[Black \"Bob\"]\n")) << pgn;
}

TEST(ReadPgn, ReadaAppendsToTheGame) {
  std::string dir = MakeTempDir();
  WriteFileText(dir + "/more.pgn", "1... e5 2. Nf3 Nc6\n");
  EngineRun run = RunEngine("xboard\nforce\ne4\nreada more.pgn\nquit\n", "", {}, dir);
  // The file starts with Black's reply. Had "reada" begun a new game as "read" does, e4 would not
  // stand in the first slot.
  EXPECT_EQ(ReadFileText(dir + "/game.001"), "       e4\n       e5\n      Nf3\n      Nc6\n");
  EXPECT_TRUE(Contains(run.out, "e5 Nf3 Nc6 ")) << run.out;
}

TEST(ReadPgn, AGameReadAfterAResignationIsPlayedOn) {
  std::string dir = MakeTempDir();
  WriteFileText(dir + "/game.pgn", "1. e4 e5 2. Nf3\n");
  EngineRun run = RunEngine(
      "xboard\nresign 9 1\nsetboard rq2k3/8/8/8/8/8/8/4K3 w - - 0 1\nsd 3\ngo\nread game.pgn\ngo\nquit\n", "", {},
      dir);
  // The first "go" resigns at a score below -9 for one move. If the finished state outlived
  // "read", the second "go" would print no move.
  EXPECT_EQ(CountOf(run.out, "0-1 {White resigns}\n"), 1) << run.out;
  EXPECT_TRUE(Contains(run.out, "move ")) << run.out;
  // Only three slots are compared, because the engine's reply to Nf3 fills the fourth and is not
  // fixed here.
  EXPECT_EQ(ReadFileText(dir + "/game.001").substr(0, 30), "       e4\n       e5\n      Nf3\n") << run.out;
}

TEST(ReadPgn, MissingFileAndConsoleExit) {
  // A bare "read" takes moves from the console until "exit". The history printed afterwards shows
  // that commands are being read again.
  EngineRun run = RunEngine("read nosuch.pgn\nread\nexit\nhistory\nquit\n");
  EXPECT_TRUE(Contains(run.out, "file nosuch.pgn does not exist.\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "type \"exit\" to terminate.\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "    white       black\n")) << run.out;
}

TEST(ForceAtTheConsole, ReplacesTheLastMoveOrKeepsTheGameAsItWas) {
  // "force" replaces the last move, which at the console is the engine's reply. Ke2 is no move for
  // Black, so it is refused, while Nf6 takes the place of the engine's answer to d4.
  EngineRun run = RunEngine("sd 1\ne4\nhistory\nforce Ke2\nhistory\nd4\nforce Nf6\nhistory\nquit\n");
  EXPECT_TRUE(Contains(run.out, "illegal move.\n")) << run.out;
  // The refused replacement leaves the game and the side to move as they were.
  size_t first = run.out.find("    white       black\n");
  // If the first search found nothing, adding one to npos wraps to 0 and this search fails as
  // well, so the single assertion below covers both.
  size_t second = run.out.find("    white       black\n", first + 1);
  ASSERT_NE(second, std::string::npos) << run.out;
  // The text runs up to the prompt for White's second move. Taking the same length from the second
  // history compares the tables without what follows them.
  std::string before = run.out.substr(first, run.out.find("White(2)", first) - first);
  std::string after = run.out.substr(second, before.size());
  EXPECT_EQ(before, after) << run.out;
  EXPECT_TRUE(Contains(run.out, "  2  d4          Nf6       \n")) << run.out;
  std::string record = ReadFileText(run.dir + "/game.001");
  // Four slots of ten bytes: a replacement must overwrite the last slot, not add a fifth. The
  // second slot holds the engine's own reply to e4 and is left unchecked.
  ASSERT_EQ(record.size(), 40u) << record;
  EXPECT_EQ(record.substr(0, 10), "       e4\n");
  EXPECT_EQ(record.substr(20), "       d4\n      Nf6\n");
}

TEST(GameRecord, OneSlotPerHalfMove) {
  EngineRun run = RunForced({"e4", "e5", "Nf3"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFileText(run.dir + "/game.001"), "       e4\n       e5\n      Nf3\n");
}

TEST(GameRecord, BlackToMoveSetUpWritesAPassForWhite) {
  EngineRun run = RunForced({"setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e5"});
  // The pass keeps White's moves in the odd slots and Black's in the even ones, so Black's first
  // move lands at byte 10.
  EXPECT_EQ(ReadFileText(run.dir + "/game.001"), "     pass\n       e5\n");
}

TEST(GameRecord, HistoryAfterMovesAndAfterUndo) {
  // "undo" takes back one half-move, here Nf3. "remove" takes back a full move, e4 and e5, and
  // leaves an empty table. The three tables must follow each other directly, so neither command
  // may print anything in between.
  EngineRun run = RunForced({"e4", "e5", "Nf3"}, "history\nundo\nhistory\nremove\nhistory\n");
  const std::string after_moves =
      "    white       black\n"
      "  1  e4          e5        \n"
      "  2  Nf3         ...\n";
  const std::string after_undo =
      "    white       black\n"
      "  1  e4          e5        \n";
  const std::string after_remove = "    white       black\n";
  EXPECT_TRUE(Contains(run.out, after_moves + after_undo + after_remove + "Bye") ||
              Contains(run.out, after_moves + after_undo + after_remove))
      << run.out;
}

TEST(GameRecord, TakingBackStopsAtTheFirstPositionOfAGameSetUpWithBlackToMove) {
  // Black to move and in check: the record begins with White's pass, and before it the
  // board would stand with White to move while Black is in check.
  const std::string setup = "setboard 4k3/8/8/8/8/8/4R3/4K3 b\n";
  // This is how "savepos" prints the position. The space before the newline is where castling
  // rights would stand.
  const std::string first = "setboard 4k3/8/8/8/8/8/4R3/4K3 b \n";
  const std::string fen_tag = "[FEN \"4k3/8/8/8/8/8/4R3/4K3 b - - 0 1\"]\n";
  // "remove" would take back two half-moves, but after Kd8 there is only one before the pass, so
  // it must stop at the set-up. The text "1... *" is a saved game with no moves and Black to play.
  const struct {
    std::string input;
    std::vector<std::string> texts;  // in the output or the saved game
  } cases[] = {
      {"xboard\nforce\n" + setup + "Kd8\nremove\n", {first, fen_tag, "\n1... *"}},
      {"xboard\nforce\n" + setup + "Kd8\nreset 1\n", {first, fen_tag, "\n1... *"}},
      {"xboard\nforce\n" + setup + "Kd8\nKd2\nundo\n",
       {"setboard 3k4/8/8/8/8/8/4R3/4K3 w \n", fen_tag, "\n1... Kd8 *"}},
      // At the first position there is no move that "force" could replace.
      {setup + "force Kd2\n", {"illegal move.\n", first, fen_tag, "\n1... *"}},
      // An illegal replacement plays the record again up to where the game stood.
      {"sd 1\n" + setup + "Kd8\nforce Qh5\n", {"illegal move.\n", fen_tag, "\n1... Kd8 2. "}},
  };
  for (const auto& c : cases) {
    EngineRun run = RunEngine(c.input + "savepos\nsavegame g.pgn\nquit\n");
    // Joining the output and the saved game lets one list hold texts from both.
    const std::string seen = run.out + ReadFileText(run.dir + "/g.pgn");
    for (const std::string& text : c.texts)
      EXPECT_TRUE(Contains(seen, text)) << c.input << text << "\n" << seen;
    EXPECT_FALSE(Contains(run.out, "ERROR")) << c.input << run.out;
  }
}

TEST(GameRecord, UndoneMovesAreReplacedInTheRecord) {
  EngineRun run = RunForced({"e4", "e5", "Nf3"}, "undo\nundo\nc5\nhistory\n");
  EXPECT_TRUE(Contains(run.out, "  1  e4          c5        \n")) << run.out;
  // Two half-moves are taken back and c5 goes into the second slot. What lies beyond the first
  // twenty bytes is left open.
  EXPECT_EQ(ReadFileText(run.dir + "/game.001").substr(0, 20), "       e4\n       c5\n");
}

TEST(GameRecord, TakingBackReplaysTheRecordInEitherOutputForm) {
  // The pawn's checking move is written "e6e7+" in the long form and "e7+" in the
  // short one; "undo" replays it and takes back only Black's reply.
  for (const std::string form : {"long", "short"}) {
    EngineRun run =
        RunForced({"output " + form, "setboard 3k4/8/4P3/8/8/8/8/4K3 w", "e6e7", "d8d7"}, "undo\nsavepos\n");
    EXPECT_TRUE(Contains(run.out, "setboard 3k4/4P3/8/8/8/8/8/4K3 b \n")) << form << "\n" << run.out;
    // Without its first letter the word matches both "Illegal" and "illegal".
    EXPECT_FALSE(Contains(run.out, "llegal")) << form << "\n" << run.out;
    EXPECT_FALSE(Contains(run.out, "ERROR")) << form << "\n" << run.out;
  }
}

TEST(GameRecord, MovesToSquaresOffTheBoardAreRefused) {
  // One pawn move is left on each file named: none of these texts may play it.
  EngineRun run = RunForced({"setboard 4k3/8/8/8/8/4P3/2P5/4K3 w", "e9e9", "e3e0", "c283"}, "savepos\n");
  // The position printed last is the one set up, with both pawns at home and White still to move,
  // so none of the refused texts changed the board.
  EXPECT_TRUE(HasLinesInOrder(SplitLines(run.out),
                              {"Illegal move (unrecognizable): e9e9", "Illegal move (unrecognizable): e3e0",
                               "Illegal move (unrecognizable): c283", "setboard 4k3/8/8/8/8/4P3/2P5/4K3 w "}))
      << run.out;
}

TEST(GameRecord, NewGameAfterMovesOpensTheNextPair) {
  // The log and the game record share a number, and a game with moves in it keeps its pair. "new"
  // therefore moves on to 002 for both files.
  EngineRun run = RunForced({"e4"}, "new\nforce\nd4\n");
  EXPECT_EQ(ReadFileText(run.dir + "/game.001"), "       e4\n");
  EXPECT_EQ(ReadFileText(run.dir + "/game.002"), "       d4\n");
  struct stat info;
  EXPECT_EQ(stat((run.dir + "/log.002").c_str(), &info), 0);
}

TEST(GameRecord, NewGameWithoutMovesKeepsThePair) {
  EngineRun run = RunEngine("xboard\nnew\nnew\nforce\ne4\nquit\n");
  EXPECT_EQ(ReadFileText(run.dir + "/game.001"), "       e4\n");
  struct stat info;
  EXPECT_NE(stat((run.dir + "/game.002").c_str(), &info), 0);
}

TEST(GameRecord, TheLastLogNumberKeepsAFinishedGame) {
  std::string dir = MakeTempDir();
  // Logs 001 to 298 exist, so the first game gets 299. Numbers end at 300, which leaves two for
  // three games, and the third must bring a warning instead of overwriting an earlier game.
  for (int n = 1; n <= 298; n++) {
    char name[64];
    std::snprintf(name, sizeof name, "/log.%03d", n);
    WriteFileText(dir + name, "");
  }
  EngineRun run = RunEngine("xboard\nforce\ne4\nnew\nforce\nd4\nnew\nforce\nc4\nquit\n", "", {}, dir);
  EXPECT_EQ(ReadFileText(dir + "/game.299"), "       e4\n");
  EXPECT_TRUE(Contains(ReadFileText(dir + "/log.299"), "xboard")) << "the first game's log must stay";
  EXPECT_TRUE(Contains(run.out, "WARNING")) << run.out;
}

TEST(GameRecord, ContinuingTheLastGameReplaysItsRecord) {
  // "white" gives the move to White although Black is to play, which is recorded as a pass in
  // Black's slot. The second run starts in the same directory with the argument "c" and must
  // replay that pass like any other move.
  EngineRun first = RunForced({"e4", "e5", "Nf3", "white", "force", "Bc4"});
  EngineRun again = RunEngine("history\nquit\n", "c", {}, first.dir);
  EXPECT_TRUE(Contains(again.out,
                       "    white       black\n"
                       "  1  e4          e5        \n"
                       "  2  Nf3         pass      \n"
                       "  3  Bc4         ...\n"))
      << again.out;
  EXPECT_EQ(ReadFileText(first.dir + "/game.001"), "       e4\n       e5\n      Nf3\n     pass\n      Bc4\n");
}

TEST(DrawClaims, ThreefoldRepetitionAtTheEighthPly) {
  // The starting position counts as the first occurrence. It returns after four half-moves and
  // again after eight, so seven must not yet bring a claim.
  std::vector<std::string> moves = {"Nf3", "Nf6", "Ng1", "Ng8", "Nf3", "Nf6", "Ng1"};
  EngineRun before = RunForced(moves);
  EXPECT_FALSE(Contains(before.out, "3-fold")) << before.out;
  moves.push_back("Ng8");
  EngineRun run = RunForced(moves);
  EXPECT_EQ(CountOf(run.out, "1/2-1/2 {Drawn by 3-fold repetition}\n"), 1) << run.out;
}

TEST(DrawClaims, FiftyMoves) {
  std::vector<std::string> moves;
  // 25 rounds of four knight moves are 100 half-moves, fifty for each side. One is dropped for the
  // first run, so 99 must bring no claim. Positions repeat three times long before that, but in
  // force mode the moves go on.
  for (int i = 0; i < 25; i++) {
    for (const char* m : {"Nf3", "Nf6", "Ng1", "Ng8"}) moves.push_back(m);
  }
  moves.pop_back();
  EngineRun before = RunForced(moves);
  EXPECT_FALSE(Contains(before.out, "50-move")) << before.out;
  moves.push_back("Ng8");
  EngineRun run = RunForced(moves);
  EXPECT_TRUE(Contains(run.out, "1/2-1/2 {Drawn by 50-move rule}\n")) << run.out;
}

TEST(DrawClaims, FiftyMovesByTheEnginesMove) {
  // 99 reversible plies, then the engine's move: every move Black has is reversible,
  // so it makes the hundredth, and the claim follows the move.
  std::vector<std::string> moves = {"setboard 4k3/8/8/8/8/8/r7/4K2R w - - 0 1"};
  // 24 rounds of four are 96 half-moves, and the three added below make 99.
  for (int i = 0; i < 24; i++) {
    for (const char* m : {"Rg1", "Rb2", "Rh1", "Ra2"}) moves.push_back(m);
  }
  for (const char* m : {"Rg1", "Rb2", "Rh1"}) moves.push_back(m);
  EngineRun run = RunForced(moves, "sd 3\ngo\n");
  size_t move = run.out.find("move ");
  ASSERT_NE(move, std::string::npos) << run.out;
  size_t claim = run.out.find("1/2-1/2 {Drawn by 50-move rule}\n");
  ASSERT_NE(claim, std::string::npos) << run.out;
  // The claim itself contains "move ", in "50-move rule", so finding that text does not prove that
  // a move was made. If only the claim were printed, the match would lie inside it, after its
  // start, and this comparison would fail.
  EXPECT_GT(claim, move) << run.out;
}

TEST(DrawClaims, InsufficientMaterial) {
  // Capturing the queen leaves two bare kings.
  EngineRun run = RunForced({"setboard 4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "Kxd2"});
  EXPECT_TRUE(Contains(run.out, "1/2-1/2 {Insufficient material}\n")) << run.out;
}

TEST(GameEnd, EngineMates) {
  EngineRun run = RunEngine("xboard\nsetboard 7k/8/6K1/8/8/8/8/R7 w - - 0 1\nsd 3\ngo\nquit\n");
  EXPECT_TRUE(Contains(run.out, "move Ra8")) << run.out;
  EXPECT_TRUE(Contains(run.out, "1-0 {White mates}\n")) << run.out;
}

TEST(GameEnd, EngineResignsALostPositionOnce) {
  EngineRun run =
      RunEngine("xboard\nresign 9 1\nsetboard rq2k3/8/8/8/8/8/8/4K3 w - - 0 1\nsd 3\ngo\nKd1\nquit\n");
  // The engine resigns instead of moving. The Kd1 sent afterwards must not bring the result a
  // second time.
  EXPECT_EQ(CountOf(run.out, "0-1 {White resigns}\n"), 1) << run.out;
  EXPECT_FALSE(Contains(run.out, "move ")) << run.out;
}

TEST(GameEnd, LargeResignThresholdNeverResignsWhileAhead) {
  // The threshold of 200 is cut to 127. White is a queen and a rook up, so the engine has to move.
  EngineRun run =
      RunEngine("xboard\nresign 200 1\nsetboard 4k3/8/8/8/8/8/8/QR2K3 w - - 0 1\nsd 2\ngo\nquit\n");
  EXPECT_FALSE(Contains(run.out, "resigns")) << run.out;
  EXPECT_TRUE(Contains(run.out, "move ")) << run.out;
}

TEST(Savegame, WritesPgnThatReadsBackIntoTheSameMoves) {
  // The 26 half-moves cover castling by both sides, pawn captures, and Nbd7, where the file is
  // needed because the knight on f6 could also go to d7.
  const std::vector<std::string> moves = {"e4",  "e5",   "Nf3", "Nc6", "Bb5",  "a6",   "Ba4", "Nf6", "O-O",
                                          "Be7", "Re1",  "b5",  "Bb3", "d6",   "c3",   "O-O", "h3",  "Nb8",
                                          "d4",  "Nbd7", "c4",  "c6",  "cxb5", "axb5", "Nc3", "Bb7"};
  EngineRun run = RunForced(moves, "history\nsavegame game.pgn\nnew\nforce\nread game.pgn\nhistory\n");
  std::string pgn = ReadFileText(run.dir + "/game.pgn");
  EXPECT_TRUE(Contains(pgn, "[Event \"?\"]\n")) << pgn;
  EXPECT_TRUE(Contains(pgn, "\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 ")) << pgn;
  EXPECT_TRUE(Contains(run.out, "PGN save complete.\n")) << run.out;
  size_t first = run.out.find("    white       black\n");
  ASSERT_NE(first, std::string::npos) << run.out;
  // Cutting the output at the save message leaves only the first history, while the whole output
  // gives the one printed after reading back.
  std::string before = HistoryOf(run.out.substr(0, run.out.find("PGN save complete.")));
  std::string after = HistoryOf(run.out);
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(before, after) << run.out;
  std::string complaints = CheckWithPgnTool(run.dir + "/game.pgn");
  if (complaints == "skipped") GTEST_SKIP() << kPgnTool << " is not installed: PGN check skipped";
  EXPECT_EQ(complaints, "") << pgn;
}

TEST(Savegame, SetUpPositionsAndPassesAreAcceptedByAPgnTool) {
  struct Case {
    std::string input;
    std::vector<std::string> texts;
    bool null_moves;
  };
  // The first row's e3 becomes "-" in the saved tag; no black pawn stands where it could capture
  // there. A pass before any move is taken into the FEN as the side to move. A pass later in the
  // game is written "--", and the tool accepts that only with its null-move option, so the last
  // row alone sets the flag.
  const Case cases[] = {
      {"setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\ne5\nNf3\n",
       {"[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\"]\n[SetUp \"1\"]\n",
        "1... e5 2. Nf3 "},
       false},
      {"setboard 4k3/8/8/8/8/8/8/R3K3 w Q - 0 1\nKd1\n",
       {"[FEN \"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1\"]\n", "1. Kd1 "},
       false},
      // A side that passes its first turn after the set-up: the FEN names the side
      // that moves first.
      {"setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1\nblack\nforce\nKd7\nKd1\n",
       {"[FEN \"4k3/8/8/8/8/8/8/R3K3 b - - 0 1\"]\n", "1... Kd7 2. Kd1 "},
       false},
      {"setboard 4k3/8/8/8/8/8/8/R3K3 b - - 0 1\nwhite\nforce\nKd1\nKd7\n",
       {"[FEN \"4k3/8/8/8/8/8/8/R3K3 w - - 0 1\"]\n", "1. Kd1 Kd7 "},
       false},
      {"black\ne5\n",
       {"[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\"]\n", "1... e5 "},
       false},
      {"e4\nwhite\nforce\nNf3\ne5\n", {"1. e4 -- 2. Nf3 e5 "}, true},
  };
  for (const Case& c : cases) {
    EngineRun run = RunEngine("xboard\nforce\n" + c.input +
                              "savegame out.pgn\nnew\nforce\nread out.pgn\nhistory\nquit\n");
    std::string pgn = ReadFileText(run.dir + "/out.pgn");
    for (const std::string& text : c.texts) EXPECT_TRUE(Contains(pgn, text)) << c.input << "\n" << pgn;
    // Read back into a new game, the record is the same.
    EXPECT_EQ(ReadFileText(run.dir + "/game.002"), ReadFileText(run.dir + "/game.001")) << c.input << run.out;
    std::string complaints = CheckWithPgnTool(run.dir + "/out.pgn", c.null_moves);
    // A missing tool must not end the loop, because the remaining rows still have engine checks to
    // make. The test is marked as skipped only after the last row.
    if (complaints != "skipped") {
      EXPECT_EQ(complaints, "") << pgn;
    }
  }
  if (access(kPgnTool, X_OK) != 0) GTEST_SKIP() << kPgnTool << " is not installed: PGN check skipped";
}

}  // namespace
