// The engine probe on solved tables and on fixtures whose planted values show which
// table side, piece lists, colour flip and en-passant square the probe used.
#include "tablebase/probe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "search/iterate.h"
#include "support/scoped_value.h"
#include "support/tb_encoder.h"
#include "support/tb_index_positions.h"
#include "support/tb_solver.h"
#include "support/test_positions.h"
#include "tablebase/cache.h"
#include "tablebase/register.h"
#include "tablebase/tb_probe_fixture.h"

namespace {

// A FEN record of kings and one man of either colour (code > 0 White, < 0 Black).
std::string FenOf(int white_king, int black_king, int man_square, int man_code, int wtm) {
  BoardState board{};
  board.board[white_king] = kKing;
  board.board[black_king] = -kKing;
  if (man_code) board.board[man_square] = static_cast<int8_t>(man_code);
  return FormatPositionText(board, PlyState{}, wtm);
}

class TbProbeTest : public TbProbeFixture {
 protected:
  // A table side of 127 with `byte` at the index of each position given.
  void Plant(int table, int side, const std::vector<std::pair<TbTestPosition, int8_t>>& values) {
    BuildTbIndexTables();
    const TableDescriptor& t = tb_catalogue[table];
    std::map<uint64_t, std::vector<uint8_t>> planted;
    std::vector<uint8_t> bytes(static_cast<size_t>(t.stored_entries[side]), 127);
    for (const auto& [p, byte] : values)
      bytes[t.index_fn[side](p.first, p.second, p.ep, p.flip)] = static_cast<uint8_t>(byte);
    ASSERT_TRUE(WriteTbFileBytes(dir_ + "/" + t.signature + (side ? ".nbb" : ".nbw"), bytes));
  }
};

TbTestPosition Men(const char* first, const char* second, int flip = 0, const char* ep = nullptr) {
  TbTestPosition p;
  p.first = ParseTbMen(first);
  p.second = ParseTbMen(second);
  p.flip = flip;
  if (ep) p.ep = ParseTbSquare(ep);
  return p;
}

TEST_F(TbProbeTest, ProbesEqualTheSolversValuesInBothColourings) {
  ASSERT_TRUE(WriteSolvedTbFiles(dir_, false));
  Open();
  ScopedValue draw_white(side_draw_score[1], 7);
  ScopedValue draw_black(side_draw_score[0], -7);
  std::mt19937 random(17);
  for (int man : {kQueen, kRook, kPawn, kKnight}) {
    const SolvedEnding& ending = SolveKingManKing(man);
    int checked = 0;
    while (checked < 1500) {
      const int side = static_cast<int>(random() % 2), wk = random() % 64, bk = random() % 64,
                m = random() % 64;
      const int32_t v = ending.Value(side, wk, bk, m);
      if (v == kSolverNoPosition) continue;
      checked++;
      // As solved (White has the man), and with the board turned and the colours exchanged.
      const int wtm = side == 0;
      const std::string as_solved = FenOf(wk, bk, m, man, wtm);
      const std::string turned = FenOf(bk ^ 56, wk ^ 56, m ^ 56, -man, !wtm);
      EXPECT_EQ(Probe(as_solved), ScoreOfTbValue(v, wtm)) << as_solved << " side " << side;
      EXPECT_EQ(Probe(turned), ScoreOfTbValue(v, !wtm)) << turned << " side " << side;
    }
  }
}

TEST_F(TbProbeTest, CompressedTablesAnswerAsRawOnes) {
  ASSERT_TRUE(WriteSolvedTbFiles(dir_, true));
  Open();
  EXPECT_EQ(Probe("k7/8/1K6/8/8/8/8/2Q5 w"), 32766);             // Qc8#
  EXPECT_EQ(Probe("k7/1Q6/1K6/8/8/8/8/8 b"), -32768);            // mated
  EXPECT_EQ(Probe("8/8/8/8/8/8/8/kR5K b"), side_draw_score[0]);  // takes the rook
  EXPECT_GT(tb_bytes_allocated, 0);
}

TEST_F(TbProbeTest, StoredValuesBecomeSearchScores) {
  const TbTestPosition kqk = Men("Ke1 Qd1", "Ke8");
  struct Case {
    int8_t byte;
    int score;
  };
  const Case cases[] = {{126, 32766},  {1, 32516},     {-1, -32518}, {-126, -32768},
                        {-128, 32514}, {-127, -32516}, {0, 11},      {127, kTbNoValue}};
  ScopedValue draw(side_draw_score[1], 11);
  for (const Case& c : cases) {
    Plant(5, 0, {{kqk, c.byte}});
    Open();
    EXPECT_EQ(Probe("4k3/8/8/8/8/8/8/3QK3 w"), c.score) << int(c.byte);
  }
  // The fixed kppkp value, Black to move, and in the colour-reversed form.
  if (!WriteSparseTbFile(dir_ + "/kppkp.nbb", tb_catalogue[36].stored_entries[1], {})) GTEST_SKIP();
  Open();
  EXPECT_EQ(Probe("8/1p6/8/8/4P3/k1K1P3/8/8 b"), -32514);
  EXPECT_EQ(Probe("8/8/K1k1p3/4p3/8/8/1P6/8 w"), -32514);
  EXPECT_EQ(Probe("8/1p6/8/8/4P3/k3P3/3K4/8 b"), side_draw_score[0]);  // the zero byte stored there
}

TEST_F(TbProbeTest, TheProbeUsesTheTableSideListsFlipAndEnPassantOfThePosition) {
  // White queen against Black rook with Black to move: side 1, White's list first.
  Plant(19, 1, {{Men("Ke1 Qd1", "Ke8 Ra8"), 5}});
  // Black king and pawn against the White king, Black to move: kpk side 0 with Black's
  // list first and the colour flip.
  Plant(1, 0, {{Men("Ke8 Pd7", "Ka1", 1), 6}});
  // Pawn against pawn has the same men either way round: the material lookup answers
  // the colours reversed, so White to move reads side 1 with Black's list first and the
  // flip. After d7-d5 the en-passant region counts only with a capturer beside the pawn.
  Plant(6, 1,
        {{Men("Ka8 Pd5", "Ke1 Pe5", 1, "d6"), 7},
         {Men("Ka8 Pd5", "Ke1 Pe5", 1), 8},
         {Men("Ka8 Pd5", "Kd7 Pe5", 1), 9}});
  Open();
  auto score = [](int byte, int wtm) { return ScoreOfTbValue(32640 + byte, wtm); };
  EXPECT_EQ(Probe("r3k3/8/8/8/8/8/8/3QK3 b"), score(5, 0));
  EXPECT_EQ(Probe("r3k3/8/8/8/8/8/8/3QK3 w"), kTbNoValue);  // no White-to-move file
  EXPECT_EQ(Probe("4k3/3p4/8/8/8/8/8/K7 b"), score(6, 0));
  EXPECT_EQ(Probe("k7/8/8/3pP3/8/8/8/4K3 w - d6"), score(7, 1));
  EXPECT_EQ(Probe("k7/8/8/3pP3/8/8/8/4K3 w"), score(8, 1));
  // A target whose origin is occupied, or on the wrong rank for the side to move, is no
  // en-passant capture: the FEN reader drops it.
  auto probe_read = [](const char* fen) {
    int score = kTbNoValue;
    EXPECT_TRUE(ReadFen(fen));
    return ProbeTbScore(search_context, 1, wtm, &score) ? score : kTbNoValue;
  };
  EXPECT_EQ(probe_read("k7/3K4/8/3pP3/8/8/8/8 w - d6"), score(9, 1));
  EXPECT_EQ(probe_read("k7/8/8/3pP3/8/8/8/4K3 w - d3"), score(8, 1));
}

TEST_F(TbProbeTest, PositionsNoTableHoldsAnswerNothing) {
  ASSERT_TRUE(WriteSolvedTbFiles(dir_, false));
  Open();
  for (const char* fen : {"4P3/8/8/8/8/8/k7/K7 w", "8/8/8/8/8/8/k7/K3p3 w", "8/8/8/8/8/1k6/8/2Q5 w",
                          "k7/8/8/8/8/8/8/QQQQQK2 w", "k7/8/8/8/8/8/8/KQR5 w"})
    EXPECT_EQ(Probe(fen), kTbNoValue) << fen;
}

}  // namespace
