// The evaluation's terms one by one, on small positions, and the mended faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board.h"
#include "core/context.h"
#include "core/makemove.h"
#include "interface/cmd_protocol.h"
#include "interface/cmd_settings.h"
#include "search/eval/eval_positions.h"
#include "search/eval/evaluate.h"
#include "search/eval/king.h"
#include "search/eval/material.h"
#include "search/eval/pawns.h"
#include "search/eval/pieces.h"
#include "search/eval/terms.h"
#include "search/iterate.h"
#include "search/status.h"
#include "support/scoped_value.h"

namespace {

constexpr int kWide = 999999;

int SetUpRoot(const std::string& fen) {
  int side = SetUpEvalRoot(fen);
  search_context->pawn_entry.pawn_key = 0;
  return side;
}

// Prepares the evaluator scratch as the driver does before the piece terms.
void PrepareScratch() {
  SearchContext* ctx = search_context;
  const BoardState& pos = ctx->current_board;
  ctx->pawn_union = pos.w_pawn | pos.b_pawn;
  ScorePawnStructure(ctx);
  ctx->endgame_flag = (pos.white_pieces <= 14 || pos.black_pieces <= 14) ? 1 : 0;
  ctx->white_king_anchor = pos.white_king;
  ctx->black_king_anchor = pos.black_king;
  ctx->white_king_defects = ctx->black_king_defects = 0;
}

TEST(PawnStructure, PassersDoubledAndIsolated) {
  struct Case {
    const char* fen;
    int score;
    uint8_t white_passers, black_passers;
  };
  const Case cases[] = {
      // a5: table 2, doubled [2] -8, passed [4] 32 halved by a3 behind -> 10;
      // a3: table 0, doubled -8, passed [2] 20 -> 12; b2: passed [1] 12.
      // Black h7: passed [1] 12, isolated on an open file: 8 + 4. 34 - 12 + 12 = 34.
      {"4k3/7p/8/P7/8/P7/1P6/4K3 w - -", 34, 0xC0, 0x01},
      // Without b2 the a-pawns are isolated (no doubled charge): a5 2 + 16, a3 20;
      // isolated [2] 12 and on open files [2] 10 against Black's 8 + 4. 38 - 12 - 22 + 12 = 16.
      {"4k3/7p/8/P7/8/P7/8/4K3 w - -", 16, 0x80, 0x01},
      // e4 passer: table 6 + passed [3] 26, guarded by d3. d3 is weak: c5 holds d4
      // (1 attacker, no defender: one pawn blocking, -12) and no neighbour can come
      // up; not a candidate (the walk meets c5's attack). Black c5: isolated on an
      // open file, 8 + 4 for White. 32 - 12 + 12 = 32.
      {"4k3/8/8/2p5/4P3/3P4/8/4K3 w - -", 32, 0x08, 0x00},
      // Hidden passer: g6 blocked by g7, h5 behind on the h-file can break through:
      // g6 table 4 + hidden [5] 16; h5 table 2, weak (g7 holds h6) -12. Black g7:
      // isolated, not on an open file: 8 for White. 20 - 10 + 8 = 18.
      {"4k3/6p1/6P1/7P/8/8/8/4K3 w - -", 18, 0x00, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    SetUpRoot(c.fen);
    EXPECT_EQ(ScorePawnStructure(search_context), c.score);
    EXPECT_EQ(search_context->pawn_entry.white_passer_files, c.white_passers);
    EXPECT_EQ(search_context->pawn_entry.black_passer_files, c.black_passers);
  }
}

TEST(PawnStructure, KingShelterDefects) {
  // g3 instead of g2: 1 for leaving rank 2, 1 more on the g-file; f3/h3 are empty.
  SetUpRoot("4k3/5ppp/8/8/8/6P1/P4P1P/4K3 w - -");
  ScorePawnStructure(search_context);
  EXPECT_EQ(search_context->pawn_entry.white_kingside_shelter, 2);
  EXPECT_EQ(search_context->pawn_entry.black_kingside_shelter, 0);
  // With h3 as well the g3/h3 pair takes one defect back.
  SetUpRoot("4k3/5ppp/8/8/8/6PP/P4P2/4K3 w - -");
  ScorePawnStructure(search_context);
  EXPECT_EQ(search_context->pawn_entry.white_kingside_shelter,
            2 - 1 + 1);  // h3: 1 for leaving rank 2, pair -1
}

TEST(PawnStructure, RacesAndConnectedPassers) {
  // A lone passer on a6 escorted by the king on b7: the pawn promotes.
  int side = SetUpRoot("8/1K6/P7/8/8/8/8/7k w - -");
  ScorePawnStructure(search_context);
  EXPECT_EQ(ScorePawnRaces(search_context, side), pawn_can_promote);
  // The king just ahead of its pawn with the opposition wins though the defending
  // king is as near to the pawn; both colours alike.
  for (const char* fen : {"8/8/8/4K3/4P3/4k3/8/8 w - -", "8/8/8/4K3/4P3/4k3/8/8 b - -"}) {
    side = SetUpRoot(fen);
    ScorePawnStructure(search_context);
    EXPECT_EQ(ScorePawnRaces(search_context, side), pawn_can_promote) << fen;
  }
  for (const char* fen : {"8/8/4K3/4p3/4k3/8/8/8 w - -", "8/8/4K3/4p3/4k3/8/8/8 b - -"}) {
    side = SetUpRoot(fen);
    ScorePawnStructure(search_context);
    EXPECT_EQ(ScorePawnRaces(search_context, side), -pawn_can_promote) << fen;
  }
  // Connected passers on e6 and f6, the Black king out of both squares:
  // connected [5] 48 and "pawn connected passers on 6th" twice.
  SetUpRoot("8/8/4PP2/8/8/8/8/k6K w - -");
  ScorePawnStructure(search_context);
  EXPECT_EQ(ScorePassers(search_context), connected_passer[5] + 2 * connected_passers_on_6th);
}

TEST(PawnStructure, CacheFollowsSettingsTheKeyDoesNotCover) {
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
  ScopedValue keep_asymmetry(asymmetry_enabled);
  ScopedValue keep_computer(opponent_is_computer);
  SetUpEvalPosition(start);
  ScopedValue test_run(in_test_run, 1);  // no clearing messages, as in a test suite
  struct Step {
    int root_side, asymmetry, computer, score;
  };
  // Eight pawns cost the root side 10; rams are none here.
  const Step steps[] = {{1, 1, 0, -10}, {1, 0, 0, 0},  {1, 1, 0, -10},
                        {0, 1, 0, 10},  {0, 1, 1, 10}, {1, 1, 1, -10}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.root_side * 100 + s.asymmetry * 10 + s.computer);
    search_root_side = s.root_side;
    asymmetry_enabled = s.asymmetry;
    opponent_is_computer = s.computer;
    PrepareSearchTables(search_context, s.root_side);
    EXPECT_EQ(ScorePawnStructure(search_context), s.score);
  }
}

TEST(PawnStructure, CacheFollowsChangedWeights) {
  // Two duos (d4-e4 counted by each pawn): a changed duo weight shows at once.
  SetUpRoot("4k3/8/8/8/3PP3/8/8/4K3 w - -");
  const int before = ScorePawnStructure(search_context);
  const int32_t saved = pawn_duo, raised = pawn_duo + 10;
  ASSERT_TRUE(StoreEvaluationTerm(24, &raised, 1));
  EXPECT_EQ(ScorePawnStructure(search_context), before + 20);
  ASSERT_TRUE(StoreEvaluationTerm(24, &saved, 1));
  EXPECT_EQ(ScorePawnStructure(search_context), before);
}

TEST(KingSafety, DangerCurvesAndClearing) {
  SetUpRoot("4k3/8/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(white_king_danger_curve[10], 99);
  EXPECT_EQ(black_king_danger_curve[10], 80);  // 99 + 99 * -20 / 100
  // A search for the other side clears the tables and says so, except in test runs.
  testing::internal::CaptureStdout();
  PrepareSearchTables(search_context, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "              clearing hash tables\n");
  testing::internal::CaptureStdout();
  PrepareSearchTables(search_context, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  in_test_run = 1;
  testing::internal::CaptureStdout();
  PrepareSearchTables(search_context, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  in_test_run = 0;
  // High fifty-move counts clear before every search.
  search_context->ply_state[0].reversible_plies = 81;
  testing::internal::CaptureStdout();
  PrepareSearchTables(search_context, 1);
  PrepareSearchTables(search_context, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            std::string(2, ' ') + "            clearing hash tables (50 moves fix)\n" +
                "              clearing hash tables (50 moves fix)\n");
  search_context->ply_state[0].reversible_plies = 0;
}

TEST(KingSafety, DefectsAreClampedIntoTheCurves) {
  SquareTable saved = king_defects_table;
  std::vector<int32_t> huge(64, 1000);
  ASSERT_TRUE(StoreEvaluationTerm(107, huge.data(), 64));
  SetUpRoot("r2qk2r/pppppppp/8/8/8/8/PPPPPPPP/R2QK2R w - -");
  PrepareScratch();
  // Both kings far past the last entry: 144 (Black, root side's opponent) - 180.
  EXPECT_EQ(ScoreKingShelter(search_context, 1), black_king_danger_curve[63] - white_king_danger_curve[63]);
  EXPECT_EQ(search_context->white_king_defects, 63);
  king_defects_table = saved;
  MirrorSquareTables();
}

TEST(Development, CastleBonusFadesWithThePly) {
  SetUpRoot("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 w - -");
  PrepareScratch();
  struct Case {
    int castled_at, bonus;
  };
  const Case cases[] = {{3, 20}, {4, 10}, {5, 10}, {8, 6}};  // 20 / (p / 4 + 1)
  for (const Case& c : cases) {
    search_context->ply_state[1].white_castling = 1;
    search_context->ply_state[4].white_castling = static_cast<int8_t>(-c.castled_at);
    EXPECT_EQ(ScoreWhiteDevelopment(search_context, 4), c.bonus) << c.castled_at;
  }
  // All rights lost without castling: losing castle, doubled for an opposing queen
  // and again for the root side.
  search_context->ply_state[4].white_castling = 0;
  EXPECT_EQ(ScoreWhiteDevelopment(search_context, 4), -2 * development_losing_castle);
  SetUpRoot("r2qk2r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 w - -");
  PrepareScratch();
  search_context->ply_state[1].white_castling = 1;
  search_context->ply_state[4].white_castling = 0;
  EXPECT_EQ(ScoreWhiteDevelopment(search_context, 4), -4 * development_losing_castle);
}

TEST(Winnability, RookPawnRuleIsTheSameForBothColours) {
  // White a-pawn on a5 against the Black king, every pair of king squares and both
  // sides to move; the colour-flipped ending must get the mirrored flags.
  EnsureEngineInitialised();
  int mismatches = 0, draws = 0;
  for (int wk = 0; wk < 64; wk++) {
    for (int bk = 0; bk < 64; bk++) {
      if (wk == bk || wk == A5 || bk == A5 || KingDistance(wk, bk) < 2) continue;
      for (int side = 0; side < 2; side++) {
        BoardState* pos = &search_context->current_board;
        auto place = [&](int white_king, int black_king, int pawn, int pawn_code) {
          for (int8_t& s : pos->board) s = 0;
          pos->board[white_king] = kKing;
          pos->board[black_king] = -kKing;
          pos->board[pawn] = static_cast<int8_t>(pawn_code);
          search_context->ply_state[0] = PlyState{};
          RebuildBoardState(&search_context->ply_state[0]);
        };
        place(wk, bk, A5, kPawn);
        wtm = side;
        int flags = ComputeWinnability(pos);
        place(bk ^ 56, wk ^ 56, A5 ^ 56, -kPawn);
        wtm = !side;
        int flipped = ComputeWinnability(pos);
        int mirrored = ((flipped & 1) << 1) | ((flipped >> 1) & 1);
        if (mirrored != flags) mismatches++;
        if (!(flags & kWhiteCanWin)) draws++;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(draws, 0);
  wtm = 1;
}

TEST(PieceTerms, BishopMobilityCountsSquaresBeyondSix) {
  // The diagonal mobility tables hold squares - 3 per diagonal: a1 has 0 - 3 and 7 - 3,
  // so 3 x (7 - 6) = 3, plus the bishop table on a1 (-16); no tropism at distance 7.
  SetUpRoot("4k3/8/8/8/8/8/8/B3K3 w - -");
  PrepareScratch();
  EXPECT_EQ(ScorePieceTerms(search_context), 3 - 16);
}

TEST(PieceTerms, TropismSumsAreClamped) {
  int32_t saved[8];
  for (int i = 0; i < 8; i++) saved[i] = queen_distance_tropism[i];
  std::vector<int32_t> huge(8, 500);
  ASSERT_TRUE(StoreEvaluationTerm(96, huge.data(), 8));
  SetUpRoot("3qk3/pppppppp/8/8/8/8/PPPPPPPP/3QK3 w - -");
  PrepareScratch();
  int score =
      ScorePieceTerms(search_context);  // an index past the table would be caught by the sanitizer build
  EXPECT_EQ(score, 0);                  // symmetric position
  ASSERT_TRUE(StoreEvaluationTerm(96, saved, 8));
}

TEST(ScorePosition, LazyExitAndCounters) {
  // A queen up with both sides able to win: the bound itself comes back early.
  SetUpRoot("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  uint32_t evals = search_context->evals;
  EXPECT_EQ(ScorePosition(search_context, 1, 1, -100, 100), 100);
  EXPECT_EQ(ScorePosition(search_context, 1, 0, -100, 100), -100);
  EXPECT_EQ(search_context->evals, evals);
  EXPECT_GT(ScorePosition(search_context, 1, 1, -kWide, kWide), 900);
  EXPECT_EQ(search_context->evals, evals + 1);
}

TEST(ScorePosition, EndingsScaleTowardTheDraw) {
  // Opposite bishops alone with four pawns against three: the whole score is halved,
  // rounding down as a shift does.
  const std::string fen = "4k3/ppp5/8/2b5/8/3B4/PPPP4/4K3 w - -";
  SetUpRoot(fen);
  int halved = ScorePosition(search_context, 1, 1, -kWide, kWide);
  SetUpRoot("4k3/ppp5/8/2n5/8/3B4/PPPP4/4K3 w - -");  // knight for the bishop: no halving
  int whole = ScorePosition(search_context, 1, 1, -kWide, kWide);
  EXPECT_LT(std::abs(halved), std::abs(whole));
  // King, bishop and knight: the nearer the bare king is to the bishop's corner, the better.
  EXPECT_GT(ScorePawnlessEnding(&(SetUpRoot("7k/8/8/8/8/8/8/1NB1K3 w - -"), search_context->current_board)),
            ScorePawnlessEnding(&(SetUpRoot("k7/8/8/8/8/8/8/1NB1K3 w - -"), search_context->current_board)));
}

TEST(EvaluationTermTable, ChangedPieceValueRecountsTheMaterial) {
  // Knight against pawn: 300 - 100, then 300 - 120 with the new pawn value, and the
  // capture of the pawn made and taken back with it.
  SetUpRoot("4k3/8/8/8/8/2p5/8/3NK3 w - -");
  SearchContext* ctx = search_context;
  EXPECT_EQ(ctx->current_board.material_evaluation, 200);
  const int32_t saved = pawn_value, raised = 120;
  ASSERT_TRUE(StoreEvaluationTerm(1, &raised, 1));
  EXPECT_EQ(ctx->current_board.material_evaluation, 180);
  const PackedMove capture = PackMove(D1, C3, kKnight, kPawn);
  ApplyMove(ctx, 1, capture, 1);
  EXPECT_EQ(ctx->current_board.material_evaluation, 300);
  RetractMove(ctx, 1, capture, 1);
  EXPECT_EQ(ctx->current_board.material_evaluation, 180);
  ASSERT_TRUE(StoreEvaluationTerm(1, &saved, 1));
  EXPECT_EQ(ctx->current_board.material_evaluation, 200);
}

}  // namespace
