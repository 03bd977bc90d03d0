/*
 * Turns the words of the time commands into the clocks, controls and search limits, which are held
 * in globals. Clocks and times are kept in hundredths of a second, but the commands take minutes,
 * seconds or hundredths, so each handler picks the helper for its unit, and ClampTime bounds the
 * result before it becomes an int. "level" and "time" describe a whole control and reset both
 * clocks from it; "settc", "clock", "timeleft" and "otime" correct the clocks of a game under way.
 * A handler that lacks words it needs prints its usage and leaves the settings alone.
 */
#include "interface/cmd_clock.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/printer.h"
#include "interface/cmd_game.h"
#include "interface/cmd_protocol.h"
#include "interface/cmd_tables.h"
#include "interface/commands.h"
#include "interface/game.h"
#include "interface/input.h"
#include "interface/mainloop.h"
#include "interface/pgn.h"
#include "interface/startup.h"
#include "search/format.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/ponder.h"
#include "search/status.h"
#include "search/timecontrol.h"

// Set by "flag" and read by "otime", where it decides whether an opponent's fallen flag is
// announced as a result.
int end_game_on_forfeit = 0;

namespace {


// Limits a time to -limit..limit before the cast, since converting an out-of-range double to int
// is undefined.
int ClampTime(double value, int limit) {
  // Written as a negated comparison so that a NaN, which fails every comparison, also ends here
  // and never reaches the cast.
  if (!(value > -limit)) return -limit;
  return value >= limit ? limit : static_cast<int>(value);
}

// A time in hundredths from a number of `unit` hundredths, rounded, 0 to `limit`.
int ScaleToHundredths(double value, double unit, int limit = kMaxClockTime) {
  // Adding 0.5 before floor rounds to the nearest hundredth: 0.29 seconds may scale to just under
  // 29 and still gives 29. Zero, negative and NaN results become 0.
  double scaled = std::floor(value * unit + 0.5);
  return scaled > 0 ? ClampTime(scaled, limit) : 0;
}

// A time in hundredths as a front end sends it (it may be negative after a flag fall).
int ReadHundredths(const char* text) { return ClampTime(std::strtod(text, nullptr), kMaxClockTime); }

// A clock text of minutes ("1:30" is an hour and a half) in hundredths.
int ClockTextMinutes(const char* text) { return ClampTime(ParseClockText(text) * 6000.0, kMaxClockTime); }

// A control's time as front ends send it: minutes ("5", "0.5") or minutes and
// seconds ("0:30", "2:30").
int ParseControlTime(const char* text) {
  // A colon changes the unit. "2:30" parses to 150, taken as seconds, and gives 15000; "2.5" has
  // no colon, is taken as minutes and gives the same 15000.
  if (std::strchr(text, ':')) return ScaleToHundredths(ParseClockText(text), 100);
  return ScaleToHundredths(std::atof(text), 6000);
}

void PrintIncrement() {
  // Whole seconds print without decimals; an increment of 250 hundredths prints as 2.50.
  if (time_increment % 100 == 0)
    PrintForClass(kShowGeneral, "increment %d seconds.\n", time_increment / 100);
  else
    PrintForClass(kShowGeneral, "increment %.2f seconds.\n", time_increment / 100.0);
}

// The control lines that "level" and "time" print.
void PrintControlLines() {
  if (time_control_kind == 1) {
    PrintForClass(kShowGeneral, " game/%d minutes primary time control\n", control_time / 6000);
  } else {
    // Minutes are whole here, so a control of "2:30" shows as 2 and one of "0:30" as 0, though the
    // stored time is exact.
    PrintForClass(kShowGeneral, "%d moves/%d minutes primary time control\n", control_moves,
                  control_time / 6000);
    if (time_control_kind == 2)
      PrintForClass(kShowGeneral, "game/%d minutes secondary time control\n", secondary_time / 6000);
    else
      PrintForClass(kShowGeneral, "%d moves/%d minutes secondary time control\n", secondary_moves,
                    secondary_time / 6000);
  }
  if (time_increment) PrintIncrement();
}

void PrintMovesToControl() {
  if (time_control_kind == 1)
    PrintForClass(kShowGeneral, "Sudden-death time control in effect\n");
  else
    PrintForClass(kShowGeneral, "%d moves to next time control (Tavrok)\n", moves_to_control);
}

void LogTimeRemaining(const char* who, int time) {
  // Skipped when the move's time target is under a second, so very fast games do not write and
  // flush the log for every clock message.
  if (log_stream && move_time_target > 99) {
    std::fprintf(log_stream, "time remaining: %s (%s).\n", FormatClockColumn(time), who);
    std::fflush(log_stream);
  }
}

// A control's moves for "time": a number, or "sd" for sudden death.
int ParseControlMoves(const char* text, int sudden_death_kind) {
  // "sd" also changes time_control_kind, to 1 from the primary control or 2 from the secondary
  // one. The caller must therefore set its default kind before calling, or it would wipe this out.
  if (std::strcmp(text, "sd") == 0) {
    time_control_kind = sudden_death_kind;
    return 1000;
  }
  return std::atoi(text);
}

// With adaptive sizing on, sizes both hash tables from the time per move of the new control.
void SizeTablesForControl(SearchContext* ctx) {
  // Works out move_time_target from the control just stored, so the control and the clocks must be
  // set before this function is called.
  BudgetSearchTime(1);
  move_time_target /= 100;  // whole seconds
  // The division comes first and drops a remainder: 3 seconds at 1,000,000 nodes per second give
  // 187,500 * 32 = 6,000,000. The 64-bit cast keeps the product from overflowing an int.
  int64_t hash = static_cast<int64_t>(move_time_target) * adaptive_nps / 16 * 32;
  if (hash > adaptive_hash_max) hash = adaptive_hash_max;
  // Tested after the upper bound, so the lower bound wins if the two are set the wrong way round.
  if (hash < adaptive_hash_min) hash = adaptive_hash_min;
  char line[64];
  std::snprintf(line, sizeof line, "hash=%lld", static_cast<long long>(hash));
  RunCommandLine(ctx, line);
  // Equal bounds leave no range to scale by: the pawn table takes its lower bound.
  double pawn_hash = static_cast<double>(adaptive_pawn_hash_min);
  if (adaptive_hash_max > adaptive_hash_min) {
    // Places the pawn table in its range where the main table lies in its own. With main bounds
    // 100 and 300, pawn bounds 10 and 50 and a main table of 200, the result is 10 + 100/200 * 40
    // = 30. It reads tt_bucket_count, so the hash command above has to run first.
    pawn_hash += (static_cast<double>(tt_bucket_count) * 48 - static_cast<double>(adaptive_hash_min)) /
                 static_cast<double>(adaptive_hash_max - adaptive_hash_min) *
                 static_cast<double>(adaptive_pawn_hash_max - adaptive_pawn_hash_min);
  }
  // A main table smaller than its lower bound makes the fraction negative; this brings the size
  // back to the minimum, and the negated test catches a NaN too.
  if (!(pawn_hash >= static_cast<double>(adaptive_pawn_hash_min))) pawn_hash = static_cast<double>(adaptive_pawn_hash_min);
  // Keeps the value inside the range of long long for the cast below.
  if (pawn_hash > 0x1p62) pawn_hash = 0x1p62;
  std::snprintf(line, sizeof line, "hashp=%lld", static_cast<long long>(pawn_hash));
  RunCommandLine(ctx, line);
}

}  // namespace

// Makes the engine take over the side to move: leaves force mode and answers kThinkNow. If the PGN
// tag for that side does not start with the engine's name, the two player names are swapped to
// match the new sides.
int RunGoCommand(SearchContext* /*ctx*/) {
  const char* own_name = wtm ? pgn_tags.white_player_name : pgn_tags.black_player_name;
  if (std::strncmp(own_name, "Tavrok", 6) != 0) {
    char swapped[sizeof pgn_tags.white_player_name];
    std::memcpy(swapped, pgn_tags.white_player_name, sizeof swapped);
    std::memcpy(pgn_tags.white_player_name, pgn_tags.black_player_name, sizeof swapped);
    std::memcpy(pgn_tags.black_player_name, swapped, sizeof swapped);
  }
  force_mode = 0;
  return kThinkNow;
}

// For example, "level 40 5 0" stores 40 moves in 30000 hundredths, while "level 0 2 12" stores a
// sudden-death game of 12000 with an increment of 1200.
int RunLevelCommand(SearchContext* ctx) {
  if (command_word_count < 4) {
    std::printf("usage:  level <nmoves> <stime> <inc>\n");
    return kCommandDone;
  }
  // Sizing the tables needs an idle engine: the whole line waits for the search's end.
  if (adaptive_nps && (searching_own_move || ponder_search_active)) return kCommandRefused;
  int moves = std::atoi(CommandWord(1));
  int time = ParseControlTime(CommandWord(2));
  control_moves = moves;
  time_increment = ScaleToHundredths(std::atof(CommandWord(3)), 100, kMaxIncrement);
  // Zero moves means sudden death. It is stored as 1000 moves, the same count that "sd" gives in
  // the "time" command.
  if (moves <= 0) {
    time_control_kind = 1;
    control_moves = 1000;
  } else {
    time_control_kind = 0;
  }
  secondary_moves = moves_to_control = control_moves;
  control_time = secondary_time = time;
  PrintControlLines();
  engine_time_left = opponent_time_left = time;
  // Comes last because the sizing budgets from the values stored above and runs further command
  // lines, after this command's own words have been read.
  if (adaptive_nps) SizeTablesForControl(ctx);
  return kCommandDone;
}

// Has three forms. Under xboard or ICS the word is the engine's remaining time in hundredths;
// otherwise a single word selects the clock, and any other count of words describes a new control.
int RunTimeCommand(SearchContext* /*ctx*/) {
  if (xboard_mode || ics_mode) {
    engine_time_left = ReadHundredths(CommandWord(1));
    LogTimeRemaining("tavrok", engine_time_left);
    return kCommandDone;
  }
  if (command_word_count == 2) {
    if (std::strcmp(CommandWord(1), "cpu") == 0) {
      clock_kind = 0;
      PrintForClass(kShowGeneral, "using cpu time\n");
    } else if (std::strcmp(CommandWord(1), "elapsed") == 0) {
      clock_kind = 1;
      PrintForClass(kShowGeneral, "using elapsed time\n");
    } else {
      std::printf("usage:  time cpu|elapsed|<controls>\n");
    }
    return kCommandDone;
  }
  // Defaults of 60 moves in 30 minutes go in first, so "time" alone restores them and a control
  // with only a primary part keeps them as its secondary.
  control_moves = secondary_moves = 60;
  control_time = secondary_time = 180000;
  time_increment = 0;
  time_control_kind = 0;
  if (command_word_count >= 3) {
    control_moves = ParseControlMoves(CommandWord(1), 1);
    control_time = ParseControlTime(CommandWord(2));
  }
  if (command_word_count >= 5) {
    secondary_moves = ParseControlMoves(CommandWord(3), 2);
    secondary_time = ParseControlTime(CommandWord(4));
  }
  if (command_word_count >= 6)
    time_increment = ScaleToHundredths(std::atof(CommandWord(5)), 100, kMaxIncrement);
  engine_time_left = opponent_time_left = control_time;
  moves_to_control = control_moves;
  PrintControlLines();
  // A sixth of the primary time becomes the surplus: 30 minutes give 5.
  time_surplus = control_time / 6;
  return kCommandDone;
}

int RunOtimeCommand(SearchContext* /*ctx*/) {
  if (command_word_count < 2) {
    std::printf("usage:  otime <time(unit=.01 secs))>\n");
    return kCommandDone;
  }
  opponent_time_left = ReadHundredths(CommandWord(1));
  LogTimeRemaining("opponent", opponent_time_left);
  // One hundredth or less counts as a fallen flag. The opponent has the other colour, so an engine
  // playing White (engine_side nonzero) reports Black out of time.
  if (xboard_mode && end_game_on_forfeit && opponent_time_left <= 1) {
    if (engine_side)
      PrintForClass(kShowAlways, "%s", kResultBlackOutOfTime);
    else
      PrintForClass(kShowAlways, "%s", kResultWhiteOutOfTime);
  }
  return kCommandDone;
}

int RunTimeleftCommand(SearchContext* /*ctx*/) {
  if (command_word_count < 3) {
    std::printf("usage:  timeleft <wtime> <btime>\n");
    return kCommandDone;
  }
  // The command gives seconds by colour, while the clocks are kept by engine and opponent, so
  // engine_side decides which is which.
  int white = ScaleToHundredths(std::atof(CommandWord(1)), 100);
  int black = ScaleToHundredths(std::atof(CommandWord(2)), 100);
  engine_time_left = engine_side ? white : black;
  opponent_time_left = engine_side ? black : white;
  if (log_stream) {
    std::fprintf(log_stream, "time remaining: %s (tavrok).\n", FormatClockColumn(engine_time_left));
    std::fprintf(log_stream, "time remaining: %s (opponent).\n", FormatClockColumn(opponent_time_left));
    std::fflush(log_stream);
  }
  return kCommandDone;
}

int RunSettcCommand(SearchContext* /*ctx*/) {
  if (command_word_count < 4) {
    std::printf("usage:  settc <moves> <ctime> <otime>\n");
    return kCommandDone;
  }
  // No control has more moves than sudden death's 1000, so the time budget cannot overflow.
  int moves = std::atoi(CommandWord(1));
  moves_to_control = moves > 1000 ? 1000 : moves < -1000 ? -1000 : moves;
  // Here a colon separates hours from minutes, unlike in "level": "1:30" gives 540000, an hour and
  // a half.
  engine_time_left = ClockTextMinutes(CommandWord(2));
  opponent_time_left = ClockTextMinutes(CommandWord(3));
  PrintForClass(kShowGeneral, "time remaining: %s (tavrok).\n", FormatClockColumn(engine_time_left));
  PrintForClass(kShowGeneral, "time remaining: %s (opponent).\n", FormatClockColumn(opponent_time_left));
  PrintMovesToControl();
  return kCommandDone;
}

int RunClockCommand(SearchContext* /*ctx*/) {
  if (command_word_count > 1) engine_time_left = ClockTextMinutes(CommandWord(1));
  if (command_word_count > 2) opponent_time_left = ClockTextMinutes(CommandWord(2));
  // A reserve as large as the remaining time would leave nothing to think with, so it is dropped
  // to zero and the user is told to set it again.
  if (engine_time_left <= operator_reserve) {
    PrintForClass(kShowAlways, "ERROR:  remaining time less than operator time\n");
    PrintForClass(kShowAlways, "ERROR:  resetting operator time to 0:00.\n");
    PrintForClass(kShowAlways, "ERROR:  use \"operator n\" command to correct.\n");
    operator_reserve = 0;
  }
  PrintForClass(kShowGeneral, "time remaining %s (Tavrok)", FormatHoursMinutes(engine_time_left));
  PrintForClass(kShowGeneral, "  %s (opponent).\n", FormatHoursMinutes(opponent_time_left));
  PrintMovesToControl();
  return kCommandDone;
}

// Simulates a game's time use: each round budgets a move, asks for the time used, charges it to
// both sides, shows the clocks and advances the move number.
int RunTtCommand(SearchContext* ctx) {
  char line[kInputLineSize];
  for (;;) {
    BudgetSearchTime(1);
    std::printf("time used? ");
    std::fflush(stdout);
    // The loop ends at the end of the input and at "exit" as well as at a negative time.
    if (ReadInputLine(1, line) != 1) break;
    char word[32] = "";
    std::sscanf(line, "%31s", word);
    if (std::strcmp(word, "exit") == 0) break;
    int used = std::atoi(word);
    if (used < 0) break;
    // Zero stands for using exactly the budgeted target. An empty line or a word that is not a
    // number also reads as zero.
    if (used == 0) used = move_time_target;
    ChargeClockTime(used, 1);
    ChargeClockTime(used, 0);
    RunCommandLine(ctx, "clock");
    game_move_number++;
  }
  return kCommandDone;
}

int RunOperatorCommand(SearchContext* /*ctx*/) {
  if (command_word_count < 2) {
    std::printf("usage:  operator <seconds>\n");
    return kCommandDone;
  }
  operator_reserve = ClampTime(ParseClockText(CommandWord(1)) * 100.0, kMaxClockTime);
  PrintForClass(kShowGeneral, "reserving %d seconds per move for operator overhead.\n",
                operator_reserve / 100);
  return kCommandDone;
}

int RunSurplusCommand(SearchContext* /*ctx*/) {
  if (command_word_count > 1) time_surplus = ScaleToHundredths(std::atof(CommandWord(1)), 6000);
  PrintForClass(kShowGeneral, "time surplus set to %s.\n", FormatClockColumn(time_surplus));
  return kCommandDone;
}

int RunUsageCommand(SearchContext* /*ctx*/) {
  if (command_word_count < 2) {
    std::printf("usage:  usage <percentage>\n");
    return kCommandDone;
  }
  int percent = std::atoi(CommandWord(1));
  // Held to -50..50, so "usage 80" stores 50.
  time_usage_adjust = percent < -50 ? -50 : percent > 50 ? 50 : percent;
  PrintForClass(kShowGeneral, "time usage up front set to %d percent increase/(-)decrease.\n",
                time_usage_adjust);
  return kCommandDone;
}

int RunFlagCommand(SearchContext* /*ctx*/) {
  if (command_word_count < 2) {
    std::printf("usage:  flag on|off\n");
    return kCommandDone;
  }
  if (std::strcmp(CommandWord(1), "on") == 0)
    end_game_on_forfeit = 1;
  else if (std::strcmp(CommandWord(1), "off") == 0)
    end_game_on_forfeit = 0;
  // Words other than "on" and "off" change nothing, and this line then reports the current
  // setting.
  PrintForClass(kShowGeneral, end_game_on_forfeit ? "end game on time forfeits\n" : "ignore time forfeits\n");
  return kCommandDone;
}

int RunStCommand(SearchContext* /*ctx*/) {
  if (command_word_count < 2) {
    std::printf("usage:  st <time>\n");
    return kCommandDone;
  }
  double seconds = std::atof(CommandWord(1));
  // Seconds become hundredths, so "st 2.5" stores 250; zero, negative or unreadable values store
  // 0.
  fixed_move_time = seconds > 0 ? ClampTime(seconds * 100, kMaxClockTime) : 0;
  PrintForClass(kShowGeneral, "search time set to %.2f.\n", fixed_move_time / 100.0);
  return kCommandDone;
}

namespace {
// Shared by "sd" and "depth", which differ only in their usage text.
int SetDepthLimit(const char* usage) {
  if (command_word_count < 2) {
    std::printf("%s", usage);
    return kCommandDone;
  }
  depth_limit = std::atoi(CommandWord(1));
  PrintForClass(kShowGeneral, "search depth set to %d.\n", depth_limit);
  return kCommandDone;
}
}  // namespace

int RunSdCommand(SearchContext* /*ctx*/) { return SetDepthLimit("usage:  sd <depth>\n"); }
int RunDepthCommand(SearchContext* /*ctx*/) { return SetDepthLimit("usage:  depth <n>\n"); }

int RunSnCommand(SearchContext* /*ctx*/) {
  if (command_word_count < 2) {
    std::printf("usage:  sn <nodes>\n");
    return kCommandDone;
  }
  node_limit = std::atoi(CommandWord(1));
  PrintForClass(kShowGeneral, "search nodes set to %d.\n", static_cast<int>(node_limit));
  // Setting a node limit also switches pondering off, and setting another limit later does not
  // switch it back on.
  ponder_enabled = 0;
  return kCommandDone;
}
