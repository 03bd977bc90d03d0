// The engine with solved tables of the small endings (written by the test solver and
// encoder): the tablebase line, mate scores in the search, self-play and a drawn ending.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/bits.h"
#include "core/makemove.h"
#include "core/notation.h"
#include "support/tb_solver.h"
#include "support/test_positions.h"
#include "support/test_support.h"

namespace {

// A directory with the solved tables kpk, knk, kbk, krk and kqk.
class SolvedTables {
 public:
  // `sides` picks the files written: 1 for White's, 2 for Black's, 3 for both. A failed write is
  // only recorded, since the ASSERT macros return and cannot stand in a constructor.
  explicit SolvedTables(bool compressed = false, int sides = 3) : dir_(MakeTempDir()) {
    EXPECT_TRUE(WriteSolvedTbFiles(dir_, compressed, sides));
  }
  // The object owns the directory, so runs must finish while it lives; a copy would share the path
  // and lose its files to the first destructor.
  ~SolvedTables() { std::filesystem::remove_all(dir_); }
  const std::string& dir() const { return dir_; }
  // "egtb" goes first so that the tables are registered before any position is set. `input` must
  // end with a newline, or its last command would run into "quit".
  EngineRun Run(const std::string& input) const {
    return RunEngine("egtb\n" + input + "quit\n", "", {}, dir_);
  }

 private:
  std::string dir_;
};

std::string Unprompted(const std::string& out) {
  return std::regex_replace(out, std::regex("(White|Black)\\(\\d+\\): "), "");
}

bool HasLine(const std::string& out, const std::string& line) {
  for (const std::string& text : SplitLines(Unprompted(out)))
    if (text == line) return true;
  return false;
}

// The score and variation of the last iteration of a search ("8->   0.00  Mat02   1. Qd2 Kb3 ...").
std::string LastIteration(const std::string& out) {
  const std::regex finished("[0-9]+->\\s+\\S+\\s+(\\S+\\s+[^\\n]*)");
  std::string last;
  // Each match overwrites the one before, which leaves the last; with no finished iteration the
  // result is empty and the caller's score check fails.
  for (std::sregex_iterator i(out.begin(), out.end(), finished), end; i != end; ++i) last = (*i)[1];
  return last;
}

TEST(TablebaseLine, TheBestLineFromTheGamePosition) {
  // The second position is the first with colours swapped and ranks mirrored, so the mate on c8
  // becomes one on c1.
  const char* input = "setboard k7/8/1K6/8/8/8/8/2Q5 w - - 0 1\nsetboard 2q5/8/8/8/8/1k6/8/K7 b - - 0 1\n";
  SolvedTables both, white_only(false, 1), black_only(false, 2);
  EngineRun run = both.Run(input);
  EXPECT_TRUE(HasLine(run.out, "1. Qc8#")) << run.out;
  EXPECT_TRUE(HasLine(run.out, "1. ... Qc1#")) << run.out;
  // Even a mate in one needs both sides' files: with either alone neither position gets a line,
  // nor with both after "cache 8259".
  for (const EngineRun& other :
       {white_only.Run(input), black_only.Run(input), both.Run("cache 8259\n" + std::string(input))})
    EXPECT_EQ(Unprompted(other.out).find("1. "), std::string::npos) << other.out;
  // A longer line: every move of the mate in three, the unique ones marked.
  run = both.Run("setboard 8/8/8/8/8/8/8/k1KR4 w - - 0 1\n");
  // \S+ takes a move with or without a mark, so the pattern fixes only the length, five plies, and
  // the final mate sign.
  EXPECT_TRUE(
      std::regex_search(Unprompted(run.out), std::regex("\n1\\. \\S+ \\S+ 2\\. \\S+ \\S+ 3\\. \\S+#\n")))
      << run.out;
}

TEST(TablebaseLine, RefusedPositionsPrintNoLine) {
  SolvedTables tables;
  EngineRun run =
      tables.Run("setboard 4P3/8/8/8/8/8/k7/K7 w - - 0 1\nsetboard 8/8/8/8/8/1k6/8/2Q5 w - - 0 1\n");
  EXPECT_TRUE(HasLine(run.out, "ERROR-- pawns may not stand on the first or last rank")) << run.out;
  EXPECT_TRUE(HasLine(run.out, "ERROR-- each side must have exactly one king")) << run.out;
  EXPECT_EQ(Unprompted(run.out).find("\n1. "), std::string::npos) << run.out;
}

TEST(TablebaseSearch, MatesScoreAsWithoutTablesAndEndAtTheTables) {
  const char* positions[] = {
      "k7/8/1K6/8/8/8/8/2Q5 w - - 0 1",  // queen, mate in 1
      "8/8/8/8/3Q4/k7/8/1K6 w - - 0 1",  // queen, mate in 2
      "8/8/8/8/8/8/5Q2/K1k5 w - - 0 1",  // queen, mate in 3
      "8/8/8/8/2R5/k7/8/1K6 w - - 0 1",  // rook, mate in 2
      "8/8/8/8/8/8/8/k1KR4 w - - 0 1",   // rook, mate in 3
      "1k6/8/K7/3q4/8/8/8/8 b - - 0 1",  // Black's queen, mate in 2
  };
  SolvedTables tables;
  // An empty directory lets the comparison run give the same commands but find no tables.
  const std::string none = MakeTempDir();
  for (const char* fen : positions) {
    const std::string input = "noise 0\nsetboard " + std::string(fen) + "\nsd 8\ngo\n";
    const std::string with = LastIteration(tables.Run(input).out);
    const std::string without = LastIteration(RunEngine("egtb\n" + input + "quit\n", "", {}, none).out);
    std::smatch a, b;
    const std::regex score("^(-?Mat(e|\\d+))");
    ASSERT_TRUE(std::regex_search(with, a, score)) << fen << "\n" << with;
    ASSERT_TRUE(std::regex_search(without, b, score)) << fen << "\n" << without;
    EXPECT_EQ(a[1], b[1]) << fen;
    // The size check keeps size() - 7 from wrapping round on a short text; 7 is the length of "
    // <EGTB>".
    EXPECT_TRUE(with.size() >= 7 && with.compare(with.size() - 7, 7, " <EGTB>") == 0) << fen << "\n" << with;
  }
  std::filesystem::remove_all(none);
}

TEST(TablebaseSearch, SelfPlayMatesTheLongestRookWinInSixteen) {
  SolvedTables tables;
  std::string input = "setboard 8/8/8/8/8/2k5/1R6/K7 w - - 0 1\nst 0.1\n";
  // Each "go" plays one move for the side to move. Mate on move 16 takes 16 White and 15 Black
  // moves, 31 in all, so 34 leaves three spare.
  for (int i = 0; i < 34; i++) input += "go\n";
  EngineRun run = tables.Run(input);
  EXPECT_NE(run.out.find("mate in 16 moves."), std::string::npos) << run.out;
  EXPECT_TRUE(std::regex_search(run.out, std::regex("White\\(16\\): \\S+# \n1-0 \\{White mates\\}")))
      << run.out;
}

TEST(TablebaseSearch, ADrawnPawnEndingIsPlayedForASwindleAndStaysDrawn) {
  SolvedTables tables;
  EngineRun run = tables.Run("setboard 8/4k3/8/4K3/4P3/8/8/8 w - - 0 1\nst 0.5\ngo\n");
  EXPECT_NE(run.out.find("Drawn at root, trying for swindle.\n"), std::string::npos) << run.out;
  std::smatch move;
  ASSERT_TRUE(std::regex_search(run.out, move, std::regex("White\\(1\\): ([A-Za-z][a-h1-8x=QRBN+#-]+) \n")))
      << run.out;
  // The engine ran in another process, so its move is replayed here on the same position, where
  // the solver can value the result.
  SetTestPosition("8/4k3/8/4K3/4P3/8/8/8 w");
  const PackedMove played = ParseSanMove(search_context, move[1].str().c_str(), 1, 1, 1, 0);
  ASSERT_NE(played, 0u) << move[1];
  ApplyMove(search_context, 1, played, 1);
  const BoardState& b = search_context->current_board;
  // Only White has moved, so the pawn cannot have been captured and there is a square to find.
  const int pawn = FindLowestSquare(b.w_pawn);
  EXPECT_EQ(SolveKingManKing(kPawn).Value(1, b.white_king, b.black_king, pawn), 0) << move[1];
}

}  // namespace
