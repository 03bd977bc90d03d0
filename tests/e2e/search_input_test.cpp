// The protocol while the engine searches or ponders: pings, move now, lines that end
// the search, progress answers, thinking lines, and pondering with the predicted reply
// and with another reply. Moves are checked for legality against the real rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/context.h"
#include "core/fen.h"
#include "core/legality.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/notation.h"
#include "e2e/engine_session.h"
#include "support/test_support.h"

namespace {

// Index of the first line beginning with `prefix`, or -1.
int LineIndex(const std::vector<std::string>& lines, const std::string& prefix) {
  for (size_t i = 0; i < lines.size(); i++)
    if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
  return -1;
}

// Replays `moves` from the start position in the test's own engine; answers false
// when one of them is not legal there.
bool PlayMoves(const std::vector<std::string>& moves) {
  EnsureEngineInitialised();
  SearchContext* ctx = search_context;
  SetUpStartPosition(&ctx->ply_state[0]);
  ctx->seen_keys_top = 0;
  int side = 1;
  for (const std::string& text : moves) {
    PackedMove move = ParseSanMove(ctx, text.c_str(), 0, side, 1, 0);
    if (!move) return false;
    ApplyRootMove(ctx, move, side);
    side = !side;
  }
  return true;
}

// A legal move of the side to move after `moves` other than `avoid`, as text.
std::string OtherLegalMove(const std::vector<std::string>& moves, const std::string& avoid) {
  if (!PlayMoves(moves)) return "";
  SearchContext* ctx = search_context;
  int side = moves.size() % 2 == 0;
  PackedMove list[256];
  PackedMove* end = ListQuietMoves(ctx, 0, side, ListCaptureMoves(ctx, 0, side, list));
  for (PackedMove* m = list; m < end; m++) {
    if (!IsMoveLegal(ctx, 0, side, *m)) continue;
    std::string text = FormatMoveText(ctx, *m, 0, side);
    if (text != avoid) return text;
  }
  return "";
}

std::string MoveOf(const std::string& line) { return line.rfind("move ", 0) == 0 ? line.substr(5) : ""; }

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TEST(InputDuringSearch, PingDuringTheSearchIsAnsweredAfterTheMove) {
  EngineRun run = RunEngine("xboard\nprotover 2\nnew\nst 1\ne4\nping 7\nping 0\n");
  std::vector<std::string> lines = SplitLines(run.out);
  int move = LineIndex(lines, "move ");
  ASSERT_GE(move, 0) << run.out;
  EXPECT_GT(LineIndex(lines, "pong 7"), move) << run.out;
  EXPECT_GT(LineIndex(lines, "pong 0"), LineIndex(lines, "pong 7")) << run.out;
}

TEST(InputDuringSearch, PingAfterALineKeptForTheEndOfTheSearchIsAnsweredAfterIt) {
  EngineRun run = RunEngine("xboard\nprotover 2\nnew\neasy\nst 1\ne4\nponder\nping 1\n");
  std::vector<std::string> lines = SplitLines(run.out);
  int usage = LineIndex(lines, "usage:  ponder off|on|<move>");
  ASSERT_GT(usage, LineIndex(lines, "move ")) << run.out;
  EXPECT_GT(LineIndex(lines, "pong 1"), usage) << run.out;
}

TEST(InputDuringSearch, ARefusedLineAtTheConsoleIsDropped) {
  // The refusal is what happens: the line does not run after the move. A table size
  // typed after the move runs, and is the only one reported.
  TerminalSession engine;
  ASSERT_GT(engine.Pid(), 0);
  ASSERT_TRUE(engine.WaitFor("White(1): ", 10)) << engine.Output();
  engine.Type("st 30\n");
  ASSERT_TRUE(engine.WaitFor("White(1): ", 10, engine.Output().size())) << engine.Output();
  engine.Type("go\nhash 8M\n");
  ASSERT_TRUE(engine.WaitFor("command not legal now.", 20)) << engine.Output();
  engine.Type("?\n");
  ASSERT_TRUE(engine.WaitFor("time used", 20)) << engine.Output();
  const size_t after_move = engine.Output().size();
  engine.Type("hash 4M\n");
  ASSERT_TRUE(engine.WaitFor("hash table memory", 20, after_move)) << engine.Output();
  EXPECT_EQ(CountOf(engine.Output(), "hash table memory"), 1) << engine.Output();
  EXPECT_TRUE(Contains(engine.Output(), "hash table memory =    3M bytes.")) << engine.Output();
}

TEST(InputDuringSearch, UnderAFrontEndARefusedLineRunsAfterTheMoveWithoutARefusal) {
  // A front end's line that needs an idle engine waits for the move, and nothing says
  // it was refused (the log shows what the display mask hides).
  EngineRun run = RunEngine("xboard\nnew\nst 30\ne4\nhash 8M\n?\n");
  std::vector<std::string> moves = LinesBeginningWith(SplitLines(run.out), "move ");
  ASSERT_EQ(moves.size(), 1u) << run.out;
  std::string log = ReadFileText(run.dir + "/log.001");
  EXPECT_FALSE(Contains(log, "command not legal now.")) << log;
  EXPECT_TRUE(HasLinesInOrder(SplitLines(log), {"Black(1): " + MoveOf(moves[0]), "White(2): hash 8M",
                                                "hash table memory =    6M bytes."}))
      << log;
}

TEST(InputDuringSearch, OneMoveForOneTurn) {
  EngineRun run = RunEngine("xboard\nnew\neasy\nsd 3\ne4\n");
  std::vector<std::string> moves = LinesBeginningWith(SplitLines(run.out), "move ");
  ASSERT_EQ(moves.size(), 1u) << run.out;
  EXPECT_TRUE(PlayMoves({"e4", MoveOf(moves[0])})) << moves[0];
}

TEST(InputDuringSearch, MoveNowEndsTheSearchWithALegalMove) {
  // "?" ends a 30-second search at once; a node limit of 1 stops the search before
  // any root move is adopted, and still a legal move is played, never a false result.
  const char* inputs[] = {"xboard\nnew\nst 30\ne4\n?\n", "xboard\nnew\nsn 1\ne4\n", "xboard\nnew\nsn 1\nst 30\ne4\n?\n"};
  for (const char* input : inputs) {
    double start = Seconds();
    EngineRun run = RunEngine(input, "", {}, "", 60);
    EXPECT_LT(Seconds() - start, 15) << input;
    std::vector<std::string> moves = LinesBeginningWith(SplitLines(run.out), "move ");
    ASSERT_EQ(moves.size(), 1u) << input << run.out;
    EXPECT_TRUE(PlayMoves({"e4", MoveOf(moves[0])})) << moves[0];
    EXPECT_EQ(run.out.find("mates}"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("stalemate"), std::string::npos) << run.out;
  }
}

TEST(InputDuringSearch, AbortingLineStopsTheSearchWithoutAMove) {
  // The front end's board and the engine's stay the same: the lines after "force"
  // play on from the position before the engine's turn.
  for (const char* abort : {"force", "new"}) {
    double start = Seconds();
    EngineRun run = RunEngine(std::string("xboard\nnew\nst 30\ne4\n") + abort + "\nping 3\nquit\n");
    EXPECT_LT(Seconds() - start, 15) << abort;
    std::vector<std::string> lines = SplitLines(run.out);
    EXPECT_EQ(LineIndex(lines, "move "), -1) << abort << "\n" << run.out;
    EXPECT_GE(LineIndex(lines, "pong 3"), 0) << run.out;
  }
  EngineRun run = RunEngine("xboard\nnew\nst 30\ne4\nforce\nsd 2\ne5\nNf3\ngo\n");
  std::vector<std::string> moves = LinesBeginningWith(SplitLines(run.out), "move ");
  ASSERT_EQ(moves.size(), 1u) << run.out;
  EXPECT_TRUE(PlayMoves({"e4", "e5", "Nf3", MoveOf(moves[0])})) << moves[0];
}

TEST(InputDuringSearch, ProgressAndThinkingLines) {
  // Noise 0: thinking lines come however few nodes a loaded machine searches.
  EngineRun run = RunEngine("xboard\nnew\nnoise 0\npost\nst 2\ne4\n.\n");
  std::vector<std::string> lines = SplitLines(run.out);
  std::smatch m;
  int stat = LineIndex(lines, "stat01: ");
  ASSERT_GE(stat, 0) << run.out;
  ASSERT_TRUE(std::regex_match(lines[stat], m, std::regex(R"(stat01: (\d+) (\d+) (\d+) (\d+) (\d+))"))) << lines[stat];
  EXPECT_GT(std::stoull(m[2]), 0u);
  EXPECT_LE(std::stoi(m[4]), 20);
  EXPECT_EQ(m[5], "20");  // Black's replies to 1. e4
  int thinking = 0;
  const std::regex post(R"(\t[ \d]\d  [ -]{0,4}-?\d+ [ \d]{6}\d [ \d]{5}\d+ .+)");
  for (const std::string& line : lines) thinking += std::regex_match(line, post);
  EXPECT_GT(thinking, 0) << run.out;
  EXPECT_GE(LineIndex(lines, "move "), 0) << run.out;
}

TEST(InputDuringSearch, DrawClaimFollowsTheMove) {
  // Black's king has one legal move each time; its last move repeats the position a
  // third time, and the claim must come after the move, never before it.
  EngineRun run = RunEngine(
      "xboard\nresign 0\nsetboard k1B5/2K5/8/8/8/8/8/7R w - - 0 1\nsd 2\nRh2\nRh1\nRh2\nRh1\nRh2\nquit\n");
  std::vector<std::string> lines = SplitLines(run.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "move Ka7") << run.out;
  EXPECT_EQ(lines.back(), "1/2-1/2 {Drawn by 3-fold repetition}") << run.out;
}

TEST(InputDuringSearch, NoPonderingWhenInputCannotEndIt) {
  // At the console with a file as input nothing could end a search on the
  // opponent's time: the engine moves and the end of input ends the program.
  EngineRun run = RunEngine("hard\nsd 2\ne4\n", "", {}, "", 30);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find("[pondering]"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Black(1): "), std::string::npos) << run.out;
}

TEST(Pondering, PredictedReplyAndOtherReply) {
  EngineSession session;
  for (const char* line : {"xboard", "protover 2", "new", "hard", "post", "st 3", "e4"}) session.Send(line);
  std::vector<std::string> game = {"e4"};
  std::string move = MoveOf(session.WaitForLine("move ", 20));
  ASSERT_NE(move, "") << session.AllOutput();
  game.push_back(move);
  std::string hint = session.WaitForLine("Hint: ", 20);
  ASSERT_NE(hint, "") << session.AllOutput();
  hint = hint.substr(6);

  // The predicted reply: the search goes on as the engine's own; after more than its
  // target of three seconds of pondering the move comes at once. "savepos", read with
  // the reply, runs in that search: the game position holds the reply, Black to move.
  sleep(4);
  double sent = Seconds();
  session.Send(hint + "\nsavepos");
  game.push_back(hint);
  ASSERT_TRUE(PlayMoves(game)) << session.AllOutput();
  const std::string after_hint =
      "setboard " + FormatPositionText(search_context->current_board, search_context->ply_state[0], 0);
  move = MoveOf(session.WaitForLine("move ", 10));
  ASSERT_NE(move, "") << session.AllOutput();
  EXPECT_LT(Seconds() - sent, 2.0);
  EXPECT_TRUE(HasLinesInOrder(session.Output(), {after_hint, "move " + move}))
      << after_hint << session.AllOutput();
  game.push_back(move);
  ASSERT_TRUE(PlayMoves(game)) << session.AllOutput();

  // Another reply ends the ponder search; the engine then searches and plays.
  hint = session.WaitForLine("Hint: ", 20);
  ASSERT_NE(hint, "") << session.AllOutput();
  std::string other = OtherLegalMove(game, hint.substr(6));
  ASSERT_NE(other, "");
  session.Send(other);
  game.push_back(other);
  session.Send("ping 5");
  move = MoveOf(session.WaitForLine("move ", 10));
  ASSERT_NE(move, "") << session.AllOutput();
  game.push_back(move);
  EXPECT_TRUE(PlayMoves(game)) << session.AllOutput();
  EXPECT_EQ(session.WaitForLine("pong 5", 10), "pong 5");
  session.Send("quit");
  EXPECT_EQ(session.Finish(), 0);
  std::string log = ReadFileText(session.Dir() + "/log.001");
  EXPECT_NE(log.find("predicted move made."), std::string::npos) << log;
}

TEST(Pondering, EasyDuringTheSearchSwitchesPonderingOff) {
  EngineSession session;
  for (const char* line : {"xboard", "new", "hard", "post", "st 2", "e4", "easy"}) session.Send(line);
  ASSERT_NE(session.WaitForLine("move ", 20), "") << session.AllOutput();
  EXPECT_EQ(session.WaitForLine("Hint: ", 2), "") << session.AllOutput();
  session.Send("quit");
  EXPECT_EQ(session.Finish(), 0);
}

TEST(Pondering, LinesThatNeedAnIdleEngineEndThePonderSearch) {
  // "?" does nothing while pondering; a new position ends the ponder search, is set
  // up, and the engine then plays in it.
  EngineSession session;
  for (const char* line : {"xboard", "new", "hard", "post", "st 1", "e4"}) session.Send(line);
  ASSERT_NE(session.WaitForLine("move ", 20), "") << session.AllOutput();
  ASSERT_NE(session.WaitForLine("Hint: ", 20), "") << session.AllOutput();
  session.Send("?");
  session.Send("ping 1");
  EXPECT_EQ(session.WaitForLine("pong", 5), "pong 1");
  session.Send("setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  session.Send("go");
  std::string move = MoveOf(session.WaitForLine("move ", 20));
  ASSERT_NE(move, "") << session.AllOutput();
  EXPECT_TRUE(PlayMoves({"e4", "e5", "Nf3", "Nc6", move})) << session.AllOutput();
  session.Send("quit");
  EXPECT_EQ(session.Finish(), 0);
}

TEST(Pondering, AResultPonderedOnAnotherMoveIsNotReused) {
  // The ponder search ends by itself at its depth limit; "ponder" then names another
  // move, which is played: the engine searches it afresh.
  EngineSession session;
  for (const char* line : {"xboard", "hard", "post", "sd 3", "e4"}) session.Send(line);
  ASSERT_NE(session.WaitForLine("move ", 20), "") << session.AllOutput();
  std::string hint = session.WaitForLine("Hint: ", 20);
  ASSERT_NE(hint, "") << session.AllOutput();
  std::string other = hint == "Hint: a3" ? "h3" : "a3";
  session.Drain(0.5);
  session.Send("ponder " + other);
  session.Send(other);
  ASSERT_NE(session.WaitForLine("move ", 20), "") << session.AllOutput();
  session.Send("quit");
  EXPECT_EQ(session.Finish(), 0);
  std::string log = ReadFileText(session.Dir() + "/log.001");
  size_t played = log.find("White(2): " + other + "\n");
  ASSERT_NE(played, std::string::npos) << log;
  size_t answer = log.find("Black(2): ", played);
  ASSERT_NE(answer, std::string::npos) << log;
  EXPECT_LT(log.find("time limit", played), answer) << log;
}

TEST(Pondering, NoPonderingAfterTheEnginesMatingMove) {
  EngineSession session;
  for (const char* line : {"xboard", "hard", "setboard 7k/8/6K1/8/8/8/8/R7 w - - 0 1", "sd 3", "go"})
    session.Send(line);
  ASSERT_EQ(session.WaitForLine("move ", 20), "move Ra8#") << session.AllOutput();
  session.Drain(1);
  session.Send("quit");
  EXPECT_EQ(session.Finish(), 0);
  std::string log = ReadFileText(session.Dir() + "/log.001");
  EXPECT_NE(log.find("1-0 {White mates}"), std::string::npos) << log;
  EXPECT_EQ(log.find("puzzling"), std::string::npos) << log;
}

TEST(Pondering, EndOfInputEndsThePonderSearch) {
  // The front end went away while the engine pondered: the program ends.
  EngineSession session;
  for (const char* line : {"xboard", "new", "hard", "post", "st 1", "e4"}) session.Send(line);
  ASSERT_NE(session.WaitForLine("Hint: ", 20), "") << session.AllOutput();
  EXPECT_EQ(session.Finish(10), 0) << session.AllOutput();
}
