#include "search/iterate.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "book/bookchoice.h"
#include "core/attacks.h"
#include "core/bits.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/game_state.h"
#include "core/legality.h"
#include "core/makemove.h"
#include "core/notation.h"
#include "core/printer.h"
#include "core/settings.h"
#include "search/eval/evaluate.h"
#include "search/eval/king.h"
#include "search/eval/terms.h"
#include "search/format.h"
#include "search/hash.h"
#include "search/output.h"
#include "search/root.h"
#include "search/status.h"
#include "search/timecontrol.h"
#include "tablebase/probe.h"

int current_iteration = 0;
int root_window_alpha = 0;
int root_window_beta = 0;
int root_running_alpha = 0;
int root_search_value = 0;
int best_move_depth = 0;
int search_root_side = 1;
int side_draw_score[2] = {0, 0};
int search_start_time = 0;
int move_start_time = 0;
int search_end_time = 0;
int last_clock_reading = 0;
int search_start_wall = 0;
int iteration_cpu_start = 0;
int search_cpu_total = 0;
int cpu_usage_percent = 0;
int measured_nps = 10000;
int time_check_interval = 10000;
int last_move_from_book = 0;
int output_above_noise = 0;
int next_root_report_time = 0;
int search_tb_men_limit = 0;
char book_candidates_text[512] = "";

int depth_limit = 0;
int node_limit = 0;
int drawscore_value = 1;

namespace {

int solution_hold_count = 0;  // consecutive iterations whose best move matched the test solution

inline int Now() { return GetClockTime(clock_kind); }

inline bool IsInCheck(const SearchContext* ctx, int side) {
  const BoardState& b = ctx->current_board;
  return IsSquareUnderAttack(&b, side ? b.white_king : b.black_king, side ^ 1) != 0;
}

// A tablebase result at the root may end the search unless a pawn can still be taken
// en passant soon (lowest pawns of both sides on adjacent files at their start).
bool IsTablebaseStopAllowed(const SearchContext* ctx) {
  const BoardState& b = ctx->current_board;
  if (!b.w_pawn || !b.b_pawn) return true;
  int white = FindLowestSquare(b.w_pawn);
  int black = FindLowestSquare(b.b_pawn);
  int file_gap = FileOf(white) - FileOf(black);
  if (file_gap != 1 && file_gap != -1) return true;
  if (RankOf(white) == 1 && RankOf(black) >= 3) return false;
  if (RankOf(black) == 6 && RankOf(white) <= 4) return false;
  if (ctx->ply_state[1].ep_square) return false;
  return true;
}

void AppendMoveNumberPrefix(std::string* text, int wtm, bool trailing_blank) {
  if (!(display_class_mask & kShowMoveNumbers)) return;
  char piece[32];
  if (trailing_blank) {
    std::snprintf(piece, sizeof piece, "%d. ", game_move_number);
    *text += piece;
    if (!wtm) *text += "... ";
  } else {
    std::snprintf(piece, sizeof piece, " %d.", game_move_number);
    *text += piece;
    if (!wtm) *text += " ...";
  }
}

void PrintWindowFailure(int elapsed, const char* label, int wtm, const char* move_text, bool fail_high) {
  char head[96];
  std::snprintf(head, sizeof head, "               %2i   %s     %2s   ", current_iteration,
                FormatClockColumn(static_cast<unsigned>(elapsed)), label);
  std::string text = head;
  AppendMoveNumberPrefix(&text, wtm, true);
  text += move_text;
  text += fail_high ? "!!\n" : "\n";
  PrintForClass(fail_high ? kShowVariationChange : kShowVariationEnd, "%s", text.c_str());
}

// Plays the previous principal variation through the table so that it is searched first.
void InstallPreviousLine(SearchContext* ctx, int wtm) {
  const int length = ctx->ply_lines[0].pathl;
  int side = wtm;
  int made = 0;
  for (int p = 1; p <= length && p < kMaxPly; p++) {
    ctx->ply_lines[p] = ctx->ply_lines[p - 1];
    const PackedMove move = ctx->ply_lines[0].moves[p];
    if (!IsMoveLegal(ctx, p, side, move)) {
      PrintForClass(kShowAlways, "ERROR, not installing bogus move at ply=%d\n", p);
      PrintForClass(kShowAlways, "not installing from=%d  to=%d  piece=%d\n", MoveFrom(move), MoveTo(move),
                    MovePiece(move));
      break;
    }
    StorePvMoveInTransTable(ctx, p, side);
    ApplyMove(ctx, p, move, side);
    made = p;
    side ^= 1;
  }
  for (int p = made; p >= 1; p--) {
    side ^= 1;
    RetractMove(ctx, p, ctx->ply_lines[0].moves[p], side);
  }
}

void PrintStatistics(SearchContext* ctx) {
  ctx->cutoffs++;
  ctx->first_move_cutoffs++;
  const BoardState& b = ctx->current_board;
  PrintForClass(kShowStatistics, "              time=%s  cpu=%d%%  mat=%d",
                FormatClockCompact(static_cast<unsigned>(last_clock_reading - search_start_time)), cpu_usage_percent,
                b.material_evaluation / (pawn_value ? pawn_value : 100));
  PrintForClass(kShowStatistics, "  n=%" PRIu64, ctx->nodes);
  PrintForClass(kShowStatistics, "  fh=%u%%",
                static_cast<unsigned>(static_cast<uint64_t>(ctx->first_move_cutoffs) * 100 / ctx->cutoffs));
  if (measured_nps >= 1000000)
    PrintForClass(kShowStatistics, "  nps=%.2fM\n", measured_nps * 0.000001);
  else
    PrintForClass(kShowStatistics, "  nps=%dK\n", measured_nps / 1000);
  PrintForClass(kShowExtendedStatistics, "              ext-> chk=%d cap=%d pp=%d 1rep=%d mate=%d\n", ctx->ext_chk,
                ctx->ext_cap, ctx->ext_pp, ctx->ext_1rep, ctx->ext_mate);
  PrintForClass(kShowExtendedStatistics, "              predicted=%d  nodes=%" PRIu64 "  evals=%u  50move=%d\n",
                predicted, ctx->nodes, ctx->evals, ctx->ply_state[0].reversible_plies);
  PrintForClass(kShowExtendedStatistics, "              endgame tablebase-> probes=%d  hits=%d\n", ctx->tb_probes,
                ctx->tb_hits);
}

int FinishSearch(SearchContext* ctx, bool with_statistics) {
  last_clock_reading = Now();
  int wall = GetClockTime(1) - search_start_wall;
  if (wall <= 0) {
    cpu_usage_percent = 100;
  } else {
    cpu_usage_percent = static_cast<int>(static_cast<unsigned>(search_cpu_total) * 100u / static_cast<unsigned>(wall));
    if (wall > 10) measured_nps = static_cast<int>(ctx->nodes * 100 / static_cast<uint64_t>(wall));
  }
  if (ctx->evals == 0) ctx->evals = 1;
  if (with_statistics && !(stop_search_now && !time_out_count) && !finding_ponder_move) PrintStatistics(ctx);
  search_end_time = Now();
  root_move_filter = 0;
  return root_search_value;
}

void ReadSearchClocks() {
  move_start_time = search_start_time = Now();
  search_start_wall = GetClockTime(1);
}

// Resets the per-search state: margins, draw scores, stop flags, clocks and counters.
void BeginSearch(SearchContext* ctx, int wtm) {
  positional_margin = std::max(positional_margin * 3 / 4, 300);
  lazy_margin = std::max(lazy_margin * 3 / 4, 200);
  side_draw_score[wtm] = drawscore_value;
  side_draw_score[wtm ^ 1] = -drawscore_value;
  time_out_count = 0;
  stop_search_now = 0;
  last_move_from_book = 0;
  ReadSearchClocks();
  search_cpu_total = 0;
  search_root_side = wtm;
  PrepareSearchTables(ctx, wtm);
  best_move_depth = 0;
  ctx->nodes = 0;
  ctx->cutoffs = 0;
  ctx->first_move_cutoffs = 0;
}

// The book's move ends the search with score 0.
int FinishWithBookMove(SearchContext* ctx, int wtm) {
  root_search_value = root_running_alpha = 0;
  last_move_from_book = 1;
  ctx->ply_lines[0] = ctx->ply_lines[1];
  if (in_analysis) SendThinkingOutput(kThinkBook, wtm, 0, 0, 0, 0, 0, 0, book_candidates_text);
  return FinishSearch(ctx, false);
}

// Resets what the iterations count and read: the tablebase limit (none when a drawn root
// is played for a swindle), the table age, clocks and statistics.
void BeginIterations(SearchContext* ctx, int wtm) {
  search_tb_men_limit = root_tb_swindle && !finding_ponder_move && swindle_enabled ? 0 : tablebase_men_limit;
  if (tablebase_men_limit && search_tb_men_limit == 0) PrintForClass(kShowGeneral, "Drawn at root, trying for swindle.\n");
  hash_age = static_cast<uint8_t>((hash_age + 1) % 8);
  if (hash_age == 0) hash_age = 1;
  solution_hold_count = 0;
  next_root_report_time = 1500;
  ReadSearchClocks();
  cpu_usage_percent = 0;
  ctx->nodes_to_clock_check = time_check_interval;
  ctx->evals = 0;
  ctx->tb_probes = ctx->tb_hits = 0;
  ctx->ext_chk = ctx->ext_cap = ctx->ext_pp = ctx->ext_1rep = ctx->ext_mate = 0;
  search_root_side = wtm;
}

// A root without a legal move: mate or stalemate, with an empty line.
int ScoreRootWithoutMoves(SearchContext* ctx, int wtm) {
  ctx->ply_lines[0].pathl = 0;
  ctx->ply_lines[0].found_depth = 0;
  int score = IsInCheck(ctx, wtm) ? -32767 : side_draw_score[wtm];
  PrintForClass(kShowVariationChange | kShowVariationEnd, "              depth   time  score   variation\n");
  PrintForClass(kShowVariationChange | kShowVariationEnd, "                                    (no moves)\n");
  ctx->nodes = 1;
  search_end_time = Now();
  if (!finding_ponder_move) root_search_value = score;
  return score;
}

// The first iteration goes on from the kept line's depth, with a window around the last
// search's score (an open window at depth 1).
void BeginFirstIteration(SearchContext* ctx, int* alpha, int* beta) {
  current_iteration = saved_line.found_depth >= 2 ? saved_line.found_depth + 1 : 1;
  PrintForClass(kShowVariationChange | kShowVariationEnd, "              depth   time  score   variation (%d)\n",
                current_iteration);
  time_out_count = 0;
  stop_search_now = 0;
  ReadSearchClocks();
  ctx->ply_lines[0] = saved_line;
  if (current_iteration == 1) {
    *alpha = -kInfinity;
    *beta = kInfinity;
  } else {
    *alpha = previous_search_score - 40;
    *beta = previous_search_score + 40;
  }
  root_running_alpha = *alpha;
  output_above_noise = 0;
}

// Nodes between clock checks: the measured speed kept within 5000 to 30000, divided down
// when the time per move is short; 5000 in analysis.
void SetClockCheckInterval() {
  time_check_interval = std::min(std::max(measured_nps, 5000), 30000);
  if (in_analysis) {
    time_check_interval = 5000;
  } else if (move_time_target <= 300) {
    time_check_interval /= move_time_target > 100 ? 10 : move_time_target > 50 ? 20 : 100;
  }
  if (time_check_interval < 1) time_check_interval = 1;
}

void PrintIterationBanner() {
  std::printf("==================================\n");
  std::printf("=      search iteration %2d       =\n", current_iteration);
  std::printf("==================================\n");
}

// Which widening comes next: 0, 1 or 2 for the first, second or third stage (whose bits
// begin at `first_stage`); after the third it stays at the third.
inline int NextWideningStage(uint8_t flags, uint8_t first_stage) {
  if (flags & (first_stage << 2)) return 2;
  return (flags & (first_stage << 1)) ? 2 : (flags & first_stage) ? 1 : 0;
}

// A fail high on the first root move: beta widens by 100, then 200, then opens; alpha
// is lowered by 100, 200 or opened after a fail low of the first, second or third
// stage. The iteration is searched again.
void WidenAfterFailHigh(SearchContext* ctx, int wtm, int value, int* alpha, int* beta) {
  static constexpr const char* kWhiteLabels[] = {"+1", "+3", "+M"};
  static constexpr const char* kBlackLabels[] = {"-1", "-3", "-M"};
  RootMoveEntry& first = root_move_list[0];
  const int stage = NextWideningStage(first.search_flags, kRootFailHighFirst);
  first.search_flags |= static_cast<uint8_t>(kRootFailHighFirst << stage);
  if (first.search_flags & kRootFailLowThird)
    *alpha = -kInfinity;
  else if (first.search_flags & kRootFailLowSecond)
    *alpha -= 200;
  else if (first.search_flags & kRootFailLowFirst)
    *alpha -= 100;
  *beta = stage == 2 ? kInfinity : stage == 1 ? *beta + 200 : *beta + 100;
  root_running_alpha = *alpha;
  first.search_flags &= static_cast<uint8_t>(~kRootHandedOut);
  first.subtree_nodes = 0;
  if (!output_above_noise) return;
  std::string mv = FormatMoveText(ctx, ctx->ply_lines[1].moves[1], 1, wtm);
  PrintWindowFailure(last_clock_reading - search_start_time, wtm ? kWhiteLabels[stage] : kBlackLabels[stage],
                     wtm, mv.c_str(), true);
  std::string candidates;
  AppendMoveNumberPrefix(&candidates, wtm, false);
  candidates += " " + mv + "!!";
  std::snprintf(book_candidates_text, sizeof book_candidates_text, "%s", candidates.c_str());
  SendThinkingOutput(kThinkNewBest, wtm, current_iteration,
                     static_cast<unsigned>(last_clock_reading - search_start_time), value, ctx->nodes, -1,
                     ctx->tb_hits, book_candidates_text);
}

// A fail low of the first root move: alpha opens and the iteration is searched again;
// the best move is no longer obvious.
void WidenAfterFailLow(SearchContext* ctx, int wtm, int* alpha) {
  RootMoveEntry& first = root_move_list[0];
  const int stage = NextWideningStage(first.search_flags, kRootFailLowFirst);
  first.search_flags |= static_cast<uint8_t>(kRootFailLowFirst << stage);
  first.search_flags &= static_cast<uint8_t>(~kRootHandedOut);
  first.subtree_nodes = 0;
  *alpha = root_running_alpha = -kInfinity;
  obvious_move_found = 0;
  if (!output_above_noise) return;
  std::string mv = FormatMoveText(ctx, first.candidate_move, 1, wtm);
  PrintWindowFailure(Now() - search_start_time, wtm ? "-1" : "+1", wtm, mv.c_str(), false);
}

// One iteration: the root moves searched within the window, widened after each fail high
// or fail low of the first move (a fail low after a fail high is accepted), until the
// score lands inside or the search stops. The window is left as it was last.
int SearchIteration(SearchContext* ctx, int wtm, int* alpha, int* beta) {
  for (;;) {
    root_window_alpha = *alpha;
    root_window_beta = *beta;
    iteration_cpu_start = GetClockTime(0);
    const int value = SearchEachRootMove(ctx, *alpha, *beta, wtm, current_iteration * kPly + 30);
    output_above_noise = ctx->nodes > static_cast<uint64_t>(noise_threshold) ? 1 : 0;
    search_cpu_total += GetClockTime(0) - iteration_cpu_start;
    if (stop_search_now || time_out_count) return value;
    if (value >= *beta) {
      WidenAfterFailHigh(ctx, wtm, value, alpha, beta);
    } else if (value <= *alpha && !(root_move_list[0].search_flags & kRootFailHighBits)) {
      WidenAfterFailLow(ctx, wtm, alpha);
    } else {
      return value;
    }
  }
}

// Counts the iterations in a row whose best move solves the test position.
void CountSolutionHold(const SearchContext* ctx) {
  if (solution_count > 0 && MatchesSolution(ctx->ply_lines[0].moves[1]))
    solution_hold_count++;
  else
    solution_hold_count = 0;
}

// The root moves after the first, largest subtree first (a stable insertion sort); the
// flags of each move go along in `flags` for the node printout.
void SortRootMovesByNodes(uint8_t* flags) {
  for (int i = 2; i < root_move_count; i++) {
    RootMoveEntry entry = root_move_list[i];
    uint8_t entry_flags = flags[i];
    int j = i - 1;
    while (j >= 1 && root_move_list[j].subtree_nodes < entry.subtree_nodes) {
      root_move_list[j + 1] = root_move_list[j];
      flags[j + 1] = flags[j];
      j--;
    }
    root_move_list[j + 1] = entry;
    flags[j + 1] = entry_flags;
  }
}

void PrintRootMoveNodes(SearchContext* ctx, int wtm, const uint8_t* flags) {
  PrintForClass(kShowGeneral, "       move       nodes      hi/low\n");
  uint64_t total = 0;
  for (int i = 0; i < root_move_count; i++) {
    const RootMoveEntry& entry = root_move_list[i];
    PrintForClass(kShowGeneral, " %10s  %10" PRIu64 "       %d   %d\n",
                  FormatMoveText(ctx, entry.candidate_move, 1, wtm), entry.subtree_nodes,
                  (flags[i] & kRootFailHighBits) ? 1 : 0, (flags[i] & kRootFailLowBits) ? 1 : 0);
    total += entry.subtree_nodes;
  }
  PrintForClass(kShowPly1Nodes, "      total  %10" PRIu64 "\n", total);
}

// Readies the root list for the next iteration: sorted by subtree size, flags and node
// counts cleared (the counts printed first when asked for).
void ReorderRootMoves(SearchContext* ctx, int wtm) {
  uint8_t flags[256];
  for (int i = 0; i < root_move_count; i++) flags[i] = root_move_list[i].search_flags;
  SortRootMovesByNodes(flags);
  for (int i = 0; i < root_move_count; i++) root_move_list[i].search_flags = 0;
  if (display_class_mask & kShowPly1Nodes) PrintRootMoveNodes(ctx, wtm, flags);
  for (int i = 0; i < root_move_count; i++) root_move_list[i].subtree_nodes = 0;
}

// The iteration's line is printed when the search is above the noise, holds a test
// solution, finds a mate or ends in the tablebases; never when the side to move is mated.
bool IsIterationLineShown(const SearchContext* ctx, int value) {
  return value != -32767 && (output_above_noise || solution_hold_count >= solution_hold_limit ||
                             value > kMateThreshold || ctx->ply_lines[0].tail_kind == kTailTablebase);
}

// The stop rules after an iteration, in order: a mate found (short enough and better
// than the last one seen), the depth limit, a stop, the time target of the engine's own
// move, a test solution held long enough, a tablebase result at the root, the node limit
// and the last iteration.
bool IsDeepeningDone(SearchContext* ctx, int wtm, int value, int elapsed, bool tb_stop_allowed) {
  if (current_iteration > 3 && value > kMateThreshold && value >= 32767 - current_iteration &&
      value > mate_score_seen)
    return true;
  if (depth_limit && current_iteration >= depth_limit) return true;
  if (time_out_count) return true;
  if (stop_search_now) return true;
  if (searching_own_move && elapsed >= move_time_target) return true;
  if (solution_hold_count >= solution_hold_limit) return true;
  if (current_iteration > 3 && ctx->current_board.TotalPieces <= tablebase_men_limit && tb_stop_allowed &&
      search_tb_men_limit && !root_tb_stop_blocked) {
    int score = 0;
    if (ProbeTbScore(ctx, 1, wtm, &score)) return true;
  }
  if (node_limit && ctx->nodes > static_cast<uint64_t>(node_limit)) return true;
  return current_iteration + 1 > 60;
}

}  // namespace

int RunDeepeningLoop(int wtm, int time_mode, int root_list_ready) {
  SearchContext* ctx = search_context;
  BeginSearch(ctx, wtm);
  const bool tb_stop_allowed = IsTablebaseStopAllowed(ctx);
  if (!book_search_active && ChooseBookMove(ctx, wtm, root_list_ready)) return FinishWithBookMove(ctx, wtm);
  if (stop_search_now) return FinishSearch(ctx, false);
  if (!root_list_ready) RankRootMoves(wtm);
  BeginIterations(ctx, wtm);
  if (root_move_count == 0) return ScoreRootWithoutMoves(ctx, wtm);

  BudgetSearchTime(time_mode);
  int alpha, beta;
  BeginFirstIteration(ctx, &alpha, &beta);
  for (;; current_iteration++) {
    InstallPreviousLine(ctx, wtm);
    if (trace_depth) PrintIterationBanner();
    if (ctx->nodes != 0) SetClockCheckInterval();
    const int value = SearchIteration(ctx, wtm, &alpha, &beta);
    const bool stopped = stop_search_now || time_out_count;
    if (alpha < root_running_alpha && root_running_alpha < beta) root_search_value = root_running_alpha;
    CountSolutionHold(ctx);
    last_clock_reading = Now();
    ReorderRootMoves(ctx, wtm);
    const int elapsed = last_clock_reading - search_start_time;
    measured_nps = elapsed > 10 ? static_cast<int>(ctx->nodes * 100 / static_cast<uint64_t>(elapsed)) : 10000;
    if (!stopped && IsIterationLineShown(ctx, value))
      PrintVariation(ctx, kThinkIterationEnd, wtm, elapsed, value, &ctx->ply_lines[0]);
    alpha = root_running_alpha = value - 40;
    beta = value + 40;
    last_clock_reading = elapsed;  // after an iteration: the elapsed time
    if (IsDeepeningDone(ctx, wtm, value, elapsed, tb_stop_allowed)) break;
  }
  return FinishSearch(ctx, true);
}
