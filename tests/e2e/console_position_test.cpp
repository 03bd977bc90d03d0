// Positions at the console: the board diagram, "setboard" with "perft" and "savepos",
// and moves typed at the prompt, through the real binary.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/test_support.h"

TEST(ConsoleDisplay, BoardDiagramOfTheStartPosition) {
  EngineRun run = RunEngine("display\n");
  const std::string border = "       +---+---+---+---+---+---+---+---+\n";
  // Empty light squares print as blanks and empty dark ones as a dot. a6 and a4 are light, so
  // ranks 6 and 4 open with a blank; a5 and a3 are dark, so ranks 5 and 3 open with a dot.
  const std::string light_first = "|   | . |   | . |   | . |   | . |\n";
  const std::string dark_first = "| . |   | . |   | . |   | . |   |\n";
  const std::string diagram = "\n" + border +
                              "    8  |<R>|<N>|<B>|<Q>|<K>|<B>|<N>|<R>|\n" + border +
                              "    7  |<P>|<P>|<P>|<P>|<P>|<P>|<P>|<P>|\n" + border +
                              "    6  " + light_first + border +
                              "    5  " + dark_first + border +
                              "    4  " + light_first + border +
                              "    3  " + dark_first + border +
                              "    2  |-P-|-P-|-P-|-P-|-P-|-P-|-P-|-P-|\n" + border +
                              "    1  |-R-|-N-|-B-|-Q-|-K-|-B-|-N-|-R-|\n" + border +
                              "         a   b   c   d   e   f   g   h\n\n";
  EXPECT_TRUE(Contains(run.out, "White(1): " + diagram + "White(1): ")) << run.out;
}

TEST(ConsolePerft, CountsTheStandardPositionsAfterSetboard) {
  std::ifstream epd(std::string(TAVROK_DATA_DIR) + "/perft/perft-cpw6.epd");
  std::string line;
  int positions = 0;
  while (std::getline(epd, line)) {
    // Everything up to the first semicolon is the position. Each line of the data file must hold
    // one: without it fen is the whole line, and the substr call below throws std::out_of_range.
    std::string fen = line.substr(0, line.find(';'));
    std::string input = "setboard " + fen + "\n";
    std::string expected;
    // Fields after the position: "D<depth> <count>;".
    std::istringstream fields(line.substr(fen.size() + 1));
    for (std::string field; std::getline(fields, field, ';');) {
      std::istringstream words(field);
      std::string key, count;
      words >> key >> count;
      // Only D1 to D3 are run; the size test also skips a two-digit depth such as D10.
      if (key.size() != 2 || key[0] != 'D' || key[1] < '1' || key[1] > '3') continue;
      input += "perft " + key.substr(1) + "\n";
      expected += "total moves=" + count + "  time=";
    }
    EngineRun run = RunEngine(input);
    std::string seen;
    // Keeps each report from "total moves=" through "time=", whose five characters are the + 5,
    // and drops the elapsed time, which differs from run to run.
    for (size_t at = run.out.find("total moves="); at != std::string::npos; at = run.out.find("total moves=", at + 1))
      seen += run.out.substr(at, run.out.find("time=", at) + 5 - at);
    EXPECT_EQ(seen, expected) << fen << "\n" << run.out;
    positions++;
  }
  // If the data file cannot be opened, the loop body never runs and only this count makes the test
  // fail.
  EXPECT_EQ(positions, 7);
}

TEST(ConsolePerft, RefusesDepthsOutsideItsRangeWithTheUsageLines) {
  // The bare command gets the perftest line; 0, 64 and -2 get the maxply line, hence three
  // searches. The ASSERTs between them matter, because npos + 1 wraps to 0 and would search from
  // the start again. The closing perft 2 is valid: 20 first moves times 20 replies is 400.
  EngineRun run = RunEngine("perft\nperft 0\nperft 64\nperft -2\nperft 2\n");
  EXPECT_TRUE(Contains(run.out, "usage:  perftest <depth>\n")) << run.out;
  size_t first = run.out.find("usage:  perft <maxply>\n");
  ASSERT_NE(first, std::string::npos) << run.out;
  size_t second = run.out.find("usage:  perft <maxply>\n", first + 1);
  ASSERT_NE(second, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("usage:  perft <maxply>\n", second + 1), std::string::npos) << run.out;
  EXPECT_TRUE(Contains(run.out, "total moves=400  time=")) << run.out;
}

TEST(ConsoleSavepos, WritesTheSetboardLine) {
  EngineRun run = RunEngine("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\nsavepos\n");
  EXPECT_TRUE(Contains(run.out, "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\nFEN save complete.\n"))
      << run.out;
}

TEST(ConsoleSavepos, AFileReadsBackThroughInputEvenWithoutCastlingRights) {
  EngineRun run = RunEngine("setboard 4k3/8/8/3pP3/8/8/8/4K3 w - d6\nsavepos p.fen\n");
  EXPECT_TRUE(Contains(run.out, "FEN save complete.\n")) << run.out;
  EXPECT_EQ(ReadFileText(run.dir + "/p.fen"), "setboard 4k3/8/8/3pP3/8/8/8/4K3 w - d6\nexit\n");
  // This run works in the first one's directory, so p.fen is found. The seven moves are five by
  // the king (d1, f1, d2, e2, f2), e5-e6 and e5xd6; losing the d6 target on the way would give
  // six.
  EngineRun again = RunEngine("input p.fen\nsavepos\nperft 1\n", "", {}, run.dir);
  EXPECT_TRUE(Contains(again.out, "setboard 4k3/8/8/3pP3/8/8/8/4K3 w - d6\nFEN save complete.\n")) << again.out;
  // e5xd6 en passant is among the seven moves.
  EXPECT_TRUE(Contains(again.out, "total moves=7  time=")) << again.out;
}

TEST(ConsoleMoves, TheOpponentsMoveIsRecordedAndTheEngineReplies) {
  EngineRun run = RunEngine("sd 3\ne4\n");  // a short search keeps the test quick
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Contains(run.out, "White(1): ")) << run.out;
  EXPECT_TRUE(Contains(run.out, "Black(1): ")) << run.out;
  EXPECT_TRUE(Contains(run.out, "\nWhite(2): ")) << run.out;
  std::string record = ReadFileText(run.dir + "/game.001");
  // Each move takes ten bytes, right-aligned in nine columns plus a line feed, so a move and its
  // reply make 20. The reply depends on the search, so only its width and line feed are checked.
  ASSERT_EQ(record.size(), 20u) << record;
  EXPECT_EQ(record.substr(0, 10), "       e4\n");
  EXPECT_EQ(record[19], '\n');
  std::string log = ReadFileText(run.dir + "/log.001");
  EXPECT_TRUE(Contains(log, "White(1): e4\n")) << log;
}

TEST(ConsoleMoves, AnIllegalMoveLeavesTheTurnAsItWas) {
  // Neither move is legal for White at the start, but Nf6 is legal for Black: had the refused e5
  // passed the turn, Nf6 would have been played and recorded.
  EngineRun run = RunEngine("e5\nNf6\n");
  EXPECT_EQ(run.out.find("Black(1)"), std::string::npos) << run.out;
  EXPECT_EQ(ReadFileText(run.dir + "/game.001"), "");
}

TEST(ConsoleSetboard, BlackToMoveLeavesAPassInTheFirstSlot) {
  // The second line is a bare position: its slashes keep it one word.
  EngineRun run = RunEngine("setboard 4k3/8/8/8/8/8/4P3/4K3 b\nsavepos\n4k3/8/8/8/8/8/3P4/3K4 w\nsavepos\n");
  EXPECT_TRUE(Contains(run.out, "Black(1): setboard 4k3/8/8/8/8/8/4P3/4K3 b \nFEN save complete.\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "setboard 4k3/8/8/8/8/8/3P4/3K4 w \nFEN save complete.\n")) << run.out;
  EXPECT_EQ(ReadFileText(run.dir + "/game.001"), "     pass\n");
}

TEST(ConsoleMoves, OnAServerTheEngineMoveIsFollowedByItsSearchSummary) {
  EngineRun run = RunEngine("ics\nkibitz 2\nsd 2\ne4\n");
  std::string record = ReadFileText(run.dir + "/game.001");
  ASSERT_EQ(record.size(), 20u) << record;
  std::string slot = record.substr(10, 9);  // the engine's reply, right-aligned
  std::string reply = slot.substr(slot.find_first_not_of(' '));
  size_t move = run.out.find("*" + reply + "\n");
  size_t summary = run.out.find("*kibitz ply=2; eval=");
  // Both must be found before they are compared: with a missing summary, npos would exceed the
  // move's offset and EXPECT_LT would pass.
  ASSERT_NE(move, std::string::npos) << reply << "\n" << run.out;
  ASSERT_NE(summary, std::string::npos) << run.out;
  EXPECT_LT(move, summary);
}
