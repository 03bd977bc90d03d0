/*
 * Checks the text a search writes, from single lines built by SendThinkingOutput to those of real
 * searches and of PrintVariation. Standard output is captured around each call and compared either
 * whole or line by line with patterns where times and node counts vary. The last two tests plant
 * moves in the transposition table by playing a line on the shared context, take the moves back,
 * and then let PrintVariation lengthen the line from the table. Each store must happen in the
 * position before its move, with the right side to move.
 */
#include "search/output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/context.h"
#include "interface/cmd_protocol.h"
#include "support/scoped_value.h"
#include "support/test_support.h"

namespace {

// Runs one SendThinkingOutput call and returns what it printed, so an empty string means this kind
// and level wrote nothing.
std::string Send(int kind, int wtm, int depth, unsigned time, int score, uint64_t nodes, int extra, const char* text) {
  testing::internal::CaptureStdout();
  SendThinkingOutput(kind, wtm, depth, time, score, nodes, extra, 0, text);
  return testing::internal::GetCapturedStdout();
}

TEST(ThinkingOutput, FrontEndAndServerLines) {
  EnsureEngineInitialised();
  ScopedValue keep_thinking(show_thinking, 1);
  ScopedValue keep_level(kibitz_level, 0);
  // With no kibitz level only the front-end line is written; the score is White's view.
  EXPECT_EQ(Send(kThinkIterationEnd, 0, 7, 1234, 35, 987654, 0, "e4 e5"),
            "\t 7    -35    1234 987654 e4 e5\n");
  EXPECT_EQ(Send(kThinkMate, 1, 7, 1234, 35, 987654, 0, "e4"), "");
  // A book text is given from its eleventh character on.
  EXPECT_EQ(Send(kThinkBook, 1, 0, 0, 0, 0, 0, "book moves ([e4 50%])"),
            "\t 0      0       0      0  ([e4 50%])\n");
  show_thinking = 0;
  kibitz_level = 6;
  // Time is in hundredths of a second: 600000 nodes in 2.00 seconds give 300K/s.
  EXPECT_EQ(Send(kThinkIterationEnd, 1, 9, 200, 150, 600000, 0, "Nf3 d5"),
            "kibitz d9-> 300K/s 2.00 +1.50 Nf3 d5 \n");
  EXPECT_EQ(Send(kThinkNewBest, 1, 9, 200, 150, 600000, -1, "Nf3!!"),
            "kibitz d9+ 300K/s 2.00 >(+1.50) Nf3!! <re-searching>\n");
  // Here extra is the processor percentage, and 4000000 nodes in 2.00 seconds reach the M unit.
  EXPECT_EQ(Send(kThinkSummary, 1, 9, 200, -150, 4000000, 97, "Nf3 d5"),
            "kibitz ply=9; eval=-1.50; nps=2.00M; time=2.00; cpu=97%; egtb=0\nkibitz Nf3 d5\n");
  EXPECT_EQ(Send(kThinkIterationEnd, 1, 9, 200, 150, 4000, 0, "Nf3"), "");  // too few nodes
  EXPECT_EQ(Send(kThinkMate, 1, 0, 0, 3, 0, 0, ""), "kibitz mate in 3 moves.\n\n");
  // The low bits still give level 2; the added 16 only changes the command word.
  kibitz_level = 2 | 16;  // the whisper flag
  EXPECT_EQ(Send(kThinkMate, 1, 0, 0, -2, 0, 0, ""), "whisper mated in 2 moves.\n\n");
}

}  // namespace

#include <regex>
#include <sstream>

#include "interface/cmd_settings.h"
#include "interface/mainloop.h"
#include "search_helpers.h"

namespace {

// Splits at newlines and carriage returns, since progress lines may overwrite each other, and
// drops empty pieces. A last line without an ending is kept.
std::vector<std::string> OutputLines(const std::string& out) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : out) {
    if (c == '\n' || c == '\r') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// regex_search also accepts a match inside a line, so the patterns carry their own ^ and $.
bool AnyLineMatches(const std::vector<std::string>& lines, const char* pattern) {
  std::regex re(pattern);
  for (const std::string& l : lines)
    if (std::regex_search(l, re)) return true;
  return false;
}

TEST(ThinkingOutput, SearchLines) {
  SetUpTestPosition("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
  ScopedValue all_lines(noise_threshold, 0);
  testing::internal::CaptureStdout();
  SearchToDepth(1);
  std::vector<std::string> lines = OutputLines(testing::internal::GetCapturedStdout());
  // The end-of-iteration line: depth, time, score, the numbered variation.
  EXPECT_TRUE(AnyLineMatches(lines, R"(^                1->   0\.\d\d   Mate   1\. Ra8#$)"));
  EXPECT_TRUE(AnyLineMatches(lines, R"(^                1     0\.\d\d   Mate   1\. Ra8#$)"));
  EXPECT_TRUE(AnyLineMatches(lines, R"(^              time=\d+\.\d\d  cpu=\d+%  mat=2  n=\d+  fh=\d+%  nps=\d+(\.\d\d)?[KM]$)"));

  // A window far below the true score fails high: the "+1" line names the move.
  SetUpTestPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  SearchContext* ctx = search_context;
  WipeHashTables();
  saved_line = VariationLine{};
  saved_line.found_depth = 2;
  // The start position scores far above -500, so a window around that value must fail high.
  ScopedValue keep_score(previous_search_score, -500);
  ScopedValue limit(depth_limit, 3);
  // The huge time allowance leaves depth 3 as the limit that ends the search.
  ScopedValue no_time_limit(fixed_move_time, 100000000);
  ctx->ply_state[1] = ctx->ply_state[0];
  testing::internal::CaptureStdout();
  RunDeepeningLoop(1, 1, 0);
  lines = OutputLines(testing::internal::GetCapturedStdout());
  EXPECT_TRUE(AnyLineMatches(lines, R"(^                3     0\.\d\d     \+1   1\. \S+!!$)"));
}

}  // namespace

#include "core/makemove.h"
#include "interface/game.h"
#include "search/hash.h"

namespace {

TEST(ThinkingOutput, TableTailExtendsTheLineAndWraps) {
  SetUpTestPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  SearchContext* ctx = search_context;
  ctx->ply_state[1] = ctx->ply_state[0];
  WipeHashTables();
  hash_age = 1;
  game_move_number = 1;
  const PackedMove moves[] = {PackMove(E2, E4, kPawn), PackMove(E7, E5, kPawn), PackMove(G1, F3, kKnight),
                              PackMove(B8, C6, kKnight), PackMove(F1, B5, kBishop), PackMove(A7, A6, kPawn),
                              PackMove(B5, A4, kBishop), PackMove(G8, F6, kKnight)};
  // The table holds the rest of the line after its first move, then a move that is no
  // longer legal (e2e4 again).
  int side = 1;
  for (int ply = 1; ply <= 8; ply++) {
    // The first move is already in the line, so only moves 2 to 8 go into the table, each stored
    // before it is played.
    if (ply > 1) {
      ctx->ply_lines[ply].moves[ply] = moves[ply - 1];
      StorePvMoveInTransTable(ctx, ply, side);
    }
    ApplyMove(ctx, ply, moves[ply - 1], side);
    side ^= 1;
  }
  ctx->ply_lines[9].moves[9] = moves[0];
  StorePvMoveInTransTable(ctx, 9, side);
  for (int ply = 8; ply >= 1; ply--) {
    // side is flipped before each retraction so that it names the player who made that move.
    side ^= 1;
    RetractMove(ctx, ply, moves[ply - 1], side);
  }
  const uint64_t key = ctx->current_board.hash_key;

  VariationLine line{};
  line.moves[1] = moves[0];
  line.pathl = 1;
  line.tail_kind = kTailTableHit;
  current_iteration = 5;
  output_above_noise = 1;
  // Equal clock readings make the elapsed time print as 0.00.
  last_clock_reading = search_start_time;
  testing::internal::CaptureStdout();
  PrintVariation(ctx, kThinkIterationEnd, 1, 0, 10, &line);
  std::string out = testing::internal::GetCapturedStdout();
  // The continuation is indented by 36 columns, where the variation starts on the first line.
  EXPECT_EQ(out, "                5->   0.00   0.10   1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4\n" + std::string(36, ' ') +
                     "Nf6 <HT>\n");
  // The caller's line itself grows, from one move to eight, and stops before the illegal ninth.
  EXPECT_EQ(line.pathl, 8);
  for (int ply = 1; ply <= 8; ply++) EXPECT_EQ(line.moves[ply], moves[ply - 1]);
  EXPECT_EQ(ctx->current_board.hash_key, key);  // every move was taken back
  EXPECT_EQ(std::string(book_candidates_text), " 1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 <HT>");
  output_above_noise = 0;
}

}  // namespace

namespace {

TEST(ThinkingOutput, TableTailStopsBeforeTheLastPly) {
  SetUpTestPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  SearchContext* ctx = search_context;
  ctx->ply_state[1] = ctx->ply_state[0];
  WipeHashTables();
  hash_age = 1;
  // Knights out and back: a legal line of 63 moves.
  const PackedMove cycle[] = {PackMove(G1, F3, kKnight), PackMove(G8, F6, kKnight), PackMove(F3, G1, kKnight),
                              PackMove(F6, G8, kKnight)};
  VariationLine line{};
  // Four plies return to the start, so 63 plies are 15 full rounds and three more, which leaves
  // Black to move.
  for (int ply = 1; ply <= 63; ply++) line.moves[ply] = cycle[(ply - 1) % 4];
  line.pathl = 63;
  line.tail_kind = kTailTableHit;
  // A table move waits in the position after the line.
  int side = 1;
  for (int ply = 1; ply <= 63; ply++, side ^= 1) ApplyMove(ctx, ply, line.moves[ply], side);
  // This reply is legal, so if the line stays at 63 moves it is the length limit that stops it,
  // not a missing table move.
  ctx->ply_lines[64].moves[64] = PackMove(B8, C6, kKnight);
  StorePvMoveInTransTable(ctx, 64, side);
  for (int ply = 63; ply >= 1; ply--) {
    side ^= 1;
    RetractMove(ctx, ply, line.moves[ply], side);
  }
  // Noted because a probe at ply 64 would write past table_move[63] and change this mark.
  PackedMove* mark = ctx->list_marks[0];
  output_above_noise = 0;
  ctx->nodes = 0;
  PrintVariation(ctx, kThinkIterationEnd, 1, 0, 0, &line);
  EXPECT_EQ(line.pathl, 63);
  EXPECT_EQ(line.moves[64], 0u);
  EXPECT_EQ(ctx->list_marks[0], mark);  // the entry after table_move[63] is untouched
}

}  // namespace
