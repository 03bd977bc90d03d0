/*
 * Keeps both clocks, turns them into a target and a hard limit before a search, and decides during
 * the search whether to stop. ChargeClockTime books the time of a finished move and rolls the
 * clocks into the next control. BudgetSearchTime reads those clocks and stores the limits, and
 * IsTimeToStop compares the elapsed time with them. They talk through shared globals, so the
 * budget has to be set before the search starts asking.
 */
#include "search/timecontrol.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/clock.h"
#include "core/context.h"
#include "core/game_state.h"
#include "core/printer.h"
#include "core/settings.h"
#include "search/format.h"
#include "search/iterate.h"
#include "search/output.h"
#include "search/ponder.h"
#include "search/root.h"
#include "search/status.h"

int clock_kind = 1;
int time_control_kind = 0;
int control_moves = 60;
int control_time = 180000;
int secondary_moves = 30;
int secondary_time = 90000;
int moves_to_control = 60;
int opponent_time_left = 180000;
int time_increment = 0;
int operator_reserve = 0;
int time_surplus = 0;
int time_usage_adjust = 0;
int fixed_move_time = 0;
int move_time_hard_limit = 0;

namespace {

// Time added to a clock saturates: a clock that has passed many controls stays at the
// largest time rather than wrapping.
void AddClockTime(int* clock, int time) {
  *clock = static_cast<int>(std::clamp<int64_t>(int64_t{*clock} + time, INT32_MIN, INT32_MAX));
}

}  // namespace

// Time used never takes a positive clock below zero: with 300 left and 500 used the clock becomes
// 0, then gains the increment. A clock already negative is not charged further.
void ChargeClockTime(int used, int opponent_moved) {
  if (used < 0) used = 0;
  if (opponent_moved) {
    opponent_time_left -= std::min(used, std::max(opponent_time_left, 0));
    AddClockTime(&opponent_time_left, time_increment);
    return;
  }
  moves_to_control -= 1;
  engine_time_left -= std::min(used, std::max(engine_time_left, 0));
  // Only the engine's moves count down to the control, yet both clocks get the secondary time
  // here. A kind 2 control turns into sudden death at this point.
  if (moves_to_control == 0) {
    if (time_control_kind == 2) time_control_kind = 1;
    moves_to_control = secondary_moves;
    AddClockTime(&engine_time_left, secondary_time);
    AddClockTime(&opponent_time_left, secondary_time);
    PrintForClass(kShowAlways, "time control reached\n");
  }
  AddClockTime(&engine_time_left, time_increment);
}

namespace {

// Clock products can exceed an int for extreme settings; budgets are computed in 64 bits.
int ClampToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// Picks a target from the kind of control, derives the hard limit from it, then scales and caps;
// later steps override earlier ones, so their order matters. With 180000 left for 60 moves, no
// increment and no reserve, the target starts at 3000 and the hard limit is capped at seven times
// that, 21000.
void BudgetSearchTime(int time_mode) {
  // A control of 0 moves (from any command or the command line) is sudden death, and
  // no divisor below is ever less than 1.
  int kind = time_control_kind;
  if (kind != 1 && control_moves <= 0) kind = 1;
  const int mtc = std::max(moves_to_control, 1);
  const int reserve = operator_reserve;
  const int left = engine_time_left;
  const int increment = time_increment;
  int surplus = 0;
  int target;
  bool skip_increment_factor = false;
  if (kind == 1) {
    if (increment) {
      // With 60000 left, increment 200 and no reserve this gives 60000 / 35 + 200 = 1914. On a low
      // clock the increment takes over: below 3000 the target is the increment, below 1500 half of
      // it.
      target = ClampToInt((left - int64_t{mtc} * reserve) / 35 + increment);
      if (left < 3000) target = increment;
      if (left < 1500) target = increment / 2;
    } else {
      target = left / 40;
      skip_increment_factor = true;
    }
  } else {
    int base;
    if (game_move_number <= control_moves)
      base = ClampToInt((control_time - int64_t{mtc} * reserve) / std::max(control_moves, 1));
    else
      base = ClampToInt((secondary_time - int64_t{mtc} * reserve) / std::max(secondary_moves, 1));
    // Surplus is what the clock holds beyond the base time of the remaining moves. Once it reaches
    // time_surplus the target may rise to twice the base, but not above an even share of the
    // clock.
    surplus = ClampToInt(std::max(left - (int64_t{reserve} + base) * mtc, int64_t{0}));
    int candidate = ClampToInt((left + (int64_t{increment} - reserve) * mtc) / mtc);
    target = std::min(candidate, surplus >= time_surplus ? 2 * base : base);
  }
  if (!skip_increment_factor && increment > 200 && moves_since_book < 2) target = static_cast<int>(target * 1.2);
  if (target <= 0) target = 5;
  int hard = ClampToInt(target + (left - int64_t{mtc} * reserve) / 4 + surplus / 2);
  hard = std::min(hard, 7 * target);
  hard = std::min(hard, left / 2);
  if (time_usage_adjust) target = static_cast<int>(target * (1 + time_usage_adjust * 0.01));
  if (ponder_enabled == 0) target = target * 3 / 4;
  if (tournament_mode != 1 && !opponent_is_computer) {
    static constexpr double kRatios[] = {32, 16, 8, 4, 2, 1.5};
    static constexpr int kDivisors[] = {96, 48, 24, 12, 6, 3};
    for (int i = 0; i < 6; i++) {
      // Ratios run from largest to smallest and the first match wins: 10000 left against 50000
      // matches ratio 4 and divides the target by 12.
      if (left * kRatios[i] < opponent_time_left) {
        target /= kDivisors[i];
        PrintForClass(kShowGeneral, "tavrok is behind %4.1f on time, reducing by 1/%d.\n", kRatios[i], kDivisors[i]);
        break;
      }
    }
    if (increment == 0 && opponent_time_left > left) {
      if (left < 3000) target /= 2;
      if (left < 2000) target /= 2;
      if (left < 1000) target = 1;
    }
  }
  if (fixed_move_time) {
    target = fixed_move_time;
    hard = fixed_move_time;
  }
  // Overrides even a fixed time: 1000 becomes a target of 100 and a limit of 300.
  if (time_mode == 2 || book_search_active) {
    target /= 10;
    hard = 3 * target;
  }
  if (kind == 0 && fixed_move_time == 0) target = std::min(target, 3 * control_time / std::max(control_moves, 1));
  // Never aim past half the clock, the hard limit's own cap: raising the hard limit to
  // a larger target instead would spend the whole clock on the last move of a control.
  if (fixed_move_time == 0) target = std::min(target, std::max(left / 2, 0));
  // The hard limit is never below zero nor below the target, whatever the reserve.
  hard = std::max(hard, std::max(target, 0));
  if (time_mode != 2) {
    char line[160];
    if (kind == 0)
      std::snprintf(line, sizeof line, "              time surplus %s  ", FormatClockColumn(static_cast<unsigned>(surplus)));
    else
      std::snprintf(line, sizeof line, "              ");
    std::string text = line;
    text += "time limit ";
    text += FormatClockCompact(static_cast<unsigned>(std::max(target, 0)));
    text += " (";
    text += FormatClockCompact(static_cast<unsigned>(hard));
    text += ")";
    if (time_usage_adjust) {
      std::snprintf(line, sizeof line, "/(%d)", time_usage_adjust);
      text += line;
    }
    if (obvious_move_found) text += " [easy move]";
    text += "\n";
    PrintForClass(kShowGeneral, "%s", text.c_str());
  }
  if (target <= 1) {
    target = 1;
    time_usage_adjust = 0;
  }
  move_time_target = target;
  move_time_hard_limit = hard;
}

namespace {

int CountHandedOutRootMoves() {
  int count = 0;
  for (int i = 0; i < root_move_count; i++)
    if (root_move_list[i].search_flags & kRootHandedOut) count++;
  return count;
}

}  // namespace

// The firm stops come first and the score-based ones last. Past the target, the further alpha lies
// below the value, the longer the search may go on, so that a worsening move can still be
// replaced.
int IsTimeToStop(SearchContext* ctx, int default_answer) {
  const int elapsed = GetClockTime(clock_kind) - search_start_time;
  const int value = root_search_value;
  const int alpha = root_running_alpha;
  const int flags = root_move_count > 0 ? root_move_list[0].search_flags : 0;
  const bool failed_low = (flags & kRootFailLowBits) != 0;
  const int target = move_time_target;
  if (node_limit && ctx->nodes > static_cast<uint64_t>(node_limit)) return 1;
  if (root_move_count == 1 && !book_search_active && !in_annotation && !ponder_search_active && current_iteration > 4)
    return 1;
  const bool first_move_only = CountHandedOutRootMoves() == 1;
  if (first_move_only) default_answer = 1;
  if (current_iteration <= 2) return 0;
  if (ctx->nodes > static_cast<uint64_t>(noise_threshold) && (display_class_mask & kShowPly1Moves) &&
      elapsed > next_root_report_time) {
    PrintRootProgressLine(ctx, elapsed);
    // Rounds up to the next multiple of 1500: at 3200 the next line is due after 4500.
    next_root_report_time = (elapsed / 1500 + 1) * 1500;
  }
  // Stands after the progress line, so pondering and analysis still report but ignore the time
  // limits.
  if (ponder_search_active || in_analysis) return 0;
  if (elapsed > move_time_hard_limit) return 1;
  if (obvious_move_found && !fixed_move_time && target > 100 && elapsed >= target / 3) return 1;
  if (elapsed < target) return 0;
  if (fixed_move_time) return 1;
  if (alpha == root_window_alpha && !failed_low && first_move_only) return 1;
  if ((alpha >= value - 24 && !failed_low) || (alpha > 350 && alpha >= value - 50))
    return elapsed > 2 * target ? 1 : default_answer;
  // A larger drop extends the search to 2.5 times the target, and a drop past 67 to 7 times,
  // unless 500 or less of the clock would remain.
  if (elapsed < 2.5 * target && elapsed + 500 < engine_time_left) return 0;
  if ((alpha >= value - 67 && !failed_low) || alpha > 550) return default_answer;
  if (elapsed < 7 * target && elapsed + 500 < engine_time_left) return 0;
  return 1;
}
