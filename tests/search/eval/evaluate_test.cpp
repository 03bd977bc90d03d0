#include "search/eval/evaluate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/attacks.h"
#include "core/board.h"
#include "core/context.h"
#include "interface/cmd_settings.h"
#include "search/eval/eval_positions.h"
#include "search/eval/king.h"
#include "search/eval/material.h"
#include "search/eval/terms.h"
#include "search/iterate.h"
#include "search/status.h"
#include "support/scoped_value.h"

namespace {

constexpr int kWide = 999999;

// Sets the position up as the root of a search by the side to move, with the draw
// score of a fresh game (0), and evaluates it for the side to move.
int EvaluateAsRoot(const std::string& fen) {
  int side = SetUpEvalRoot(fen);
  return ScorePosition(search_context, 1, side, -kWide, kWide);
}

TEST(ScorePosition, HandCheckedPositions) {
  struct Case {
    const char* fen;
    int score;
  };
  const Case cases[] = {
      // King and bishop against king: nobody can win, the draw score at once.
      {"4k3/8/8/8/8/8/8/4KB2 w - -", 0},
      // King and knight against king and pawn: clamped to the draw score.
      {"4k3/4p3/8/8/8/8/8/4KN2 w - -", 0},
      {"4k3/8/8/8/8/8/8/R3K3 w - -", 650},
      {"7k/8/8/8/8/8/8/1NB1K3 w - -", 820},
      {"k7/8/8/8/8/8/8/1NB1K3 w - -", 750},
      {"4k3/8/8/8/8/8/4P3/4K3 w - -", 96},
      // Queen against bare king: material 900 + bad trade 120 (majors 2 to 0, minors
      // equal) + king_edge_table[e8] 90 - (distance 7 - 3) * 15 = 1050.
      {"4k3/8/8/8/8/8/8/3QK3 w - -", 1050},
      // Lone d5 passer: material 100; structure: square table d5 8 + passed [4] 32,
      // isolated on an open file: isolated [1] 8 and on open file [1] 4 -> 28; the
      // Black king on e8 catches it, so no race; endgame king tables (pawns on a-d
      // only): e1 -10 for White, e8 -10 for Black, cancel. 128.
      {"4k3/8/8/3P4/8/8/8/4K3 w - -", 128},
      // d2 pawn and d1 knight: material 400; structure: square table d2 -4 + passed
      // [1] 12 - isolated 8 - isolated on open file 4 = -4; knight table d1 -8; king
      // tables cancel; tropism sums 0 and scaled_king_tropism[8] is 0. 388.
      {"4k3/8/8/8/8/8/3P4/3NK3 w - -", 388},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    EXPECT_EQ(EvaluateAsRoot(c.fen), c.score);
  }
}

// The colour-flipped FEN: ranks mirrored, colours, side to move and castling swapped.
std::string FlipColours(const std::string& fen) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (start < fen.size() && fields.size() < 3) {
    size_t end = fen.find(' ', start);
    if (end == std::string::npos) end = fen.size();
    fields.push_back(fen.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string> ranks;
  start = 0;
  for (;;) {
    size_t end = fields[0].find('/', start);
    ranks.push_back(fields[0].substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::string placement;
  for (size_t i = ranks.size(); i-- > 0;) {
    for (char c : ranks[i]) placement += std::isalpha(static_cast<unsigned char>(c)) ? (c ^ 32) : c;
    if (i) placement += '/';
  }
  std::string castling;
  for (char c : fields.size() > 2 ? fields[2] : "-") castling += c == '-' ? c : static_cast<char>(c ^ 32);
  return placement + (fields[1] == "w" ? " b " : " w ") + castling + " -";
}

std::vector<std::string> ReadEpdPositions(const std::string& name) {
  std::vector<std::string> positions;
  std::ifstream in(std::string(TAVROK_DATA_DIR) + "/epd/" + name);
  std::string line;
  while (std::getline(in, line)) {
    // The first four fields: placement, side, castling, en passant.
    size_t end = 0;
    for (int field = 0; field < 4 && end != std::string::npos; field++) end = line.find(' ', end + 1);
    if (end != std::string::npos) positions.push_back(line.substr(0, end));
  }
  return positions;
}

TEST(ScorePosition, ColourFlipGivesTheSameScoreForTheSideToMove) {
  std::vector<std::string> positions = ReadEpdPositions("wac.epd");
  for (const std::string& fen : ReadEpdPositions("arasan21.epd")) positions.push_back(fen);
  ASSERT_GE(positions.size(), 400u);
  int checked = 0;
  for (const std::string& fen : positions) {
    SCOPED_TRACE(fen);
    std::string flipped = FlipColours(fen);
    int score = EvaluateAsRoot(fen);
    int flipped_score = EvaluateAsRoot(flipped);
    // Halving and quartering are floor shifts: scaled scores may differ by 1.
    EXPECT_LE(std::abs(score - flipped_score), 1) << flipped;
    checked++;
  }
  EXPECT_EQ(checked, static_cast<int>(positions.size()));
}

// Evaluates the board array as a search root for `side`; false when the side not to
// move is in check.
bool EvaluateBoard(const int8_t* board, int side, int* score) {
  EnsureEngineInitialised();
  SearchContext* ctx = search_context;
  for (int s = 0; s < 64; s++) ctx->current_board.board[s] = board[s];
  ctx->ply_state[0] = PlyState{};
  RebuildBoardState(&ctx->ply_state[0]);
  const BoardState& pos = ctx->current_board;
  if (IsSquareUnderAttack(&pos, side ? pos.black_king : pos.white_king, side)) return false;
  ctx->ply_state[1] = ctx->ply_state[0];
  wtm = side;
  search_root_side = side;
  side_draw_score[0] = side_draw_score[1] = 0;
  {
    ScopedValue test_run(in_test_run, 1);
    PrepareSearchTables(ctx, side);
  }
  *score = ScorePosition(ctx, 1, side, -kWide, kWide);
  return true;
}

TEST(ScorePosition, ColourFlipOfEndings) {
  // Endings found asymmetric once: split pawns in a race, the tie between two most
  // advanced pawns, rook pawns with bishops of one colour.
  const char* endings[] = {"4K3/8/2PP4/8/8/1k2p3/8/8 b - -", "8/8/8/2p3p1/8/8/8/1K1k4 b - -",
                           "4k3/8/8/1K6/8/2P3P1/8/8 w - -", "8/8/8/1b5k/p7/8/B2KP3/8 w - -"};
  for (const char* fen : endings) {
    SCOPED_TRACE(fen);
    EXPECT_LE(std::abs(EvaluateAsRoot(fen) - EvaluateAsRoot(FlipColours(fen))), 1);
  }
  // Random endings of up to a dozen men, mostly pawns: races, winnability and the
  // pawnless rules meet here far more often than in games.
  uint64_t x = 0x9E3779B97F4A7C15ull;
  auto next = [&x](int n) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    return static_cast<int>(x % static_cast<uint64_t>(n));
  };
  const int kinds[] = {kPawn, kPawn, kPawn, kKnight, kBishop, kRook, kQueen};
  int checked = 0;
  for (int round = 0; round < 6000; round++) {
    int8_t board[64] = {};
    int wk = next(64), bk = next(64);
    if (KingDistance(wk, bk) < 2) continue;
    board[wk] = kKing;
    board[bk] = -kKing;
    for (int men = next(round % 2 ? 6 : 12); men > 0; men--) {
      int s = next(64), kind = kinds[next(next(3) ? 3 : 7)];
      if (board[s] || (kind == kPawn && (s < 8 || s >= 56))) continue;
      board[s] = static_cast<int8_t>(next(2) ? kind : -kind);
    }
    int side = next(2);
    int8_t flipped[64];
    for (int s = 0; s < 64; s++) flipped[s] = static_cast<int8_t>(-board[s ^ 56]);
    int score = 0, flipped_score = 0;
    if (!EvaluateBoard(board, side, &score) || !EvaluateBoard(flipped, !side, &flipped_score)) continue;
    EXPECT_LE(std::abs(score - flipped_score), 1) << round;
    checked++;
  }
  EXPECT_GT(checked, 3000);
  wtm = 1;
}

TEST(ScorePosition, FiftyMoveScalingEndsAtTheDrawScore) {
  const int base = EvaluateAsRoot("4k3/p7/8/8/8/8/P7/R3K3 w - -");
  ASSERT_GT(base, 400);
  const int counts[] = {80, 81, 90, 100, 101, 110, 200};
  for (int reversible : counts) {
    SCOPED_TRACE(reversible);
    search_context->ply_state[1].reversible_plies = static_cast<uint8_t>(reversible);
    int scaled = ScorePosition(search_context, 1, 1, -kWide, kWide);
    // (101 - r) * h / 20 + draw score up to 100 plies; the draw score from 101 on,
    // where the linear form would turn the score against the side ahead.
    int expected = reversible <= 80 ? base : reversible >= 101 ? 0 : (101 - reversible) * base / 20;
    EXPECT_EQ(scaled, expected);
  }
  search_context->ply_state[1].reversible_plies = 0;
}

}  // namespace
