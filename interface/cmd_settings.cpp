/*
 * Carries out the commands that show or change output, search, learning and book settings, mostly
 * global variables that other parts of the engine read. Each handler takes its arguments from
 * command_words, converts them to the stored unit (sixtieths of a ply, centipawns or flag bits)
 * and returns 1, even when it only printed a usage line. The on/off commands share one helper, and
 * the Report functions turn stored values back into the units a user types. While a personality is
 * loading, the extension and null-move reports are held back.
 */
#include "interface/cmd_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "book/bookfile.h"
#include "book/poslearn.h"
#include "core/board.h"
#include "core/diagram.h"
#include "core/printer.h"
#include "core/version.h"
#include "interface/cmd_eval.h"
#include "interface/cmd_protocol.h"
#include "interface/cmd_tables.h"
#include "interface/display.h"
#include "interface/input.h"
#include "interface/mainloop.h"
#include "search/format.h"
#include "search/hash.h"
#include "search/search.h"
#include "search/timecontrol.h"

int console_colours_enabled = 1;
// 7 is the ASCII bell. "alarm off" stores 0 here, so the variable is both the switch and the
// character.
char alarm_character = 7;
uint8_t speech_enabled = 0;

namespace {

// One word of "display" and its effect on display_class_mask. A setting has two rows with the same
// bit, one that sets it and one that clears it.
struct DisplayOption {
  const char* word;
  int bit;
  bool set;
  const char* report;
};

// In the order the options are tried.
constexpr DisplayOption kDisplayOptions[] = {
    {"time", 1, true, "display time for moves played in game.\n"},
    {"notime", 1, false, "don't display time for moves played in game.\n"},
    {"changes", 2, true, "display PV each time it changes.\n"},
    {"nochanges", 2, false, "don't display PV each time it changes.\n"},
    {"variation", 4, true, "display PV at end of each iteration.\n"},
    {"novariation", 4, false, "don't display PV at end of each iteration.\n"},
    {"stats", 8, true, "display statistics at end of each search.\n"},
    {"nostats", 8, false, "don't.display statistics at end of each search.\n"},
    {"extstats", 16, true, "display extended statistics at end of each search.\n"},
    {"noextstats", 16, false, "don't display extended statistics at end of each search.\n"},
    {"movenum", 64, true, "display move numbers in variations.\n"},
    {"nomovenum", 64, false, "don't display move numbers in variations.\n"},
    {"moves", 32, true, "display ply-1 moves as they are searched.\n"},
    {"nomoves", 32, false, "don't display ply-1 moves as they are searched.\n"},
    {"general", 128, true, "display informational messages.\n"},
    {"nogeneral", 128, false, "don't display informational messages.\n"},
    {"nodes", 256, true, "display ply-1 node counts after each iteration.\n"},
    {"nonodes", 256, false, "don't display ply-1 node counts after each iteration.\n"},
    {"ply1", 512, true, "display ply-1 moves/evaluations.\n"},
    {"noply1", 512, false, "don't display ply-1 moves/evaluations.\n"},
};

// The lines of "display *", by bit from 1 up to 512.
constexpr const char* kDisplayStarLines[] = {
    "display time for moves\n",
    "display variation when it changes.\n",
    "display variation at end of iteration.\n",
    "display basic search stats.\n",
    "display extended search stats.\n",
    "display ply-1 moves as they are searched.\n",
    "display move numbers in variations.\n",
    "display general messages.\n",
    "display ply-1 node counts every iteration.\n",
    "display ply-1 moves and evaluations.\n",
};

// Extensions are stored in sixtieths of a ply, so dividing by 60.0 gives plies again: 45 prints as
// 0.75.
void ReportExtensions() {
  PrintForClass(kShowMoveTimes, "one-reply extension..................%4.2f\n", onerep_extension / 60.0);
  PrintForClass(kShowMoveTimes, "in-check extension...................%4.2f\n", check_extension / 60.0);
  PrintForClass(kShowMoveTimes, "recapture extension..................%4.2f\n", recapture_extension / 60.0);
  PrintForClass(kShowMoveTimes, "pushpp extension.....................%4.2f\n", pushpp_extension / 60.0);
  PrintForClass(kShowMoveTimes, "mate thrt extension..................%4.2f\n", mate_threat_extension / 60.0);
}

// Undoes the conversion of "selective": a stored 180 prints as 180 / 60 - 1 = 2. If just one of
// the two is 0, that one prints as -1.
void ReportNullReductions() {
  if (null_reduction_min == 0 && null_reduction_max == 0)
    PrintForClass(kShowGeneral, "null move disabled.\n");
  else
    PrintForClass(kShowGeneral, "null depth set to %d/%d (min/max)\n", null_reduction_min / 60 - 1,
                  null_reduction_max / 60 - 1);
}

void ReportBookWeights() {
  PrintForClass(kShowGeneral, "frequency (freq)..............%4.2f\n", book_freq_weight);
  PrintForClass(kShowGeneral, "static evaluation (eval)......%4.2f\n", book_eval_weight);
  PrintForClass(kShowGeneral, "learning (learn)..............%4.2f\n", book_learn_weight);
  PrintForClass(kShowGeneral, "CAP (CAP score)...............%4.2f\n", book_cap_weight);
}

// The order of the arguments differs from that of the report above, and as all four are floats the
// compiler would not notice a swap.
void SetBookWeights(float learn, float freq, float cap, float eval) {
  book_learn_weight = learn;
  book_freq_weight = freq;
  book_cap_weight = cap;
  book_eval_weight = eval;
}

// What an on/off command does with a word that is neither.
enum class OtherWord { kIgnored, kShowsUsage };

// Sets `setting` from word 1: "on" gives `on_value`, "off" 0. Without a word the usage
// line is printed and the answer is false; another word changes nothing (and prints the
// usage line when `other` says so).
template <typename T>
bool SetOnOffSetting(T* setting, const char* usage, OtherWord other, T on_value = 1) {
  // The count includes the command itself, so less than 2 means that no argument was given.
  if (command_word_count < 2) {
    PrintDirect(usage);
    return false;
  }
  if (IsCommandWord(1, "on"))
    *setting = on_value;
  else if (IsCommandWord(1, "off"))
    *setting = 0;
  else if (other == OtherWord::kShowsUsage)
    PrintDirect(usage);
  // An unknown word also gets here, so a caller that reports the state then shows the unchanged
  // setting.
  return true;
}

// Plies given as a number of plies in sixtieths, truncated toward zero, within 0..60;
// false for a word that is not a number.
bool ReadExtensionAmount(const char* text, int* amount) {
  // The range given to the reader is unlimited because a number that is too large or negative is
  // limited, not refused. Limiting before the multiplication keeps the conversion to int in range:
  // 0.75 gives 45, 0.33 gives 19 and 2 gives 60.
  double plies = 0;
  if (!ReadNumberInRange(text, -HUGE_VAL, HUGE_VAL, &plies)) return false;
  *amount = static_cast<int>(std::clamp(plies, 0.0, 1.0) * 60);
  return true;
}

// A null-move depth of "selective": -1 and 0 switch the null move off, and no search
// is deeper than 60 plies. Beyond these the reduction would turn negative or overflow.
constexpr long kLowestNullDepth = -1;
constexpr long kHighestNullDepth = 60;

// A learning threshold in pawns as a score in centipawns, within the score range.
bool ReadLearningThreshold(const char* text, int* centipawns) {
  // The limits become -32767 and 32767, which fit a signed 16-bit score. The cast drops further
  // decimals toward zero, so 1.239 gives 123. On failure *centipawns is left alone.
  double pawns = 0;
  if (!ReadNumberInRange(text, -327.67, 327.67, &pawns)) return false;
  *centipawns = static_cast<int>(pawns * 100);
  return true;
}

}  // namespace

int RunDisplayCommand(SearchContext*) {
  if (command_word_count < 2) {
    PrintBoardDiagram(stdout, game_position_copy.board);
    return 1;
  }
  const char* option = command_words[1];
  // The first row that fits wins and ends the command, so for an abbreviation that fits several
  // words the order of the table decides. A word that fits nothing is ignored without a message.
  for (const DisplayOption& row : kDisplayOptions) {
    if (!IsCommandAbbreviation(row.word, option)) continue;
    if (row.set)
      display_class_mask |= row.bit;
    else
      display_class_mask &= ~row.bit;
    PrintForClass(kShowGeneral, "%s", row.report);
    return 1;
  }
  if (IsCommandAbbreviation("*", option)) {
    for (int i = 0; i < 10; i++)
      if (display_class_mask & (1 << i)) PrintDirect(kDisplayStarLines[i]);
  }
  return 1;
}

int RunOutputCommand(SearchContext*) {
  if (command_word_count < 2) {
    PrintDirect("usage:  output long|short\n");
    return 1;
  }
  if (IsCommandWord(1, "long")) {
    long_algebraic_output = 1;
  } else if (IsCommandWord(1, "short")) {
    long_algebraic_output = 0;
  } else {
    PrintDirect("usage:  output long|short\n");
  }
  // This also runs after an unknown word, and then names the format that is still in force.
  if (long_algebraic_output)
    PrintForClass(kShowGeneral, "output moves in long algebraic format\n");
  else
    PrintForClass(kShowGeneral, "output moves in short algebraic format\n");
  return 1;
}

int RunAnsiCommand(SearchContext*) {
  SetOnOffSetting(&console_colours_enabled, "usage:  ansi on|off\n", OtherWord::kIgnored);
  return 1;
}

int RunAlarmCommand(SearchContext*) {
  // T is deduced from both the pointer and the last argument, so the value has to be a char; a
  // plain 7 would be an int and would not compile.
  SetOnOffSetting(&alarm_character, "usage:  alarm on|off\n", OtherWord::kShowsUsage, char{7});
  return 1;
}

int RunSpeechCommand(SearchContext*) {
  // The report is skipped when no word was given, since the usage line has then been printed
  // already.
  if (SetOnOffSetting(&speech_enabled, "usage:  speech on|off\n", OtherWord::kIgnored))
    PrintForClass(kShowAlways, speech_enabled ? "Audio output enabled\n" : "Audio output disabled\n");
  return 1;
}

int RunBatchCommand(SearchContext*) {
  SetOnOffSetting(&batch_mode, "usage:  batch on|off\n", OtherWord::kShowsUsage);
  return 1;
}

int RunAsymmetryCommand(SearchContext*) {
  if (SetOnOffSetting(&asymmetry_enabled, "usage:  asymmetry on|off\n", OtherWord::kIgnored))
    PrintForClass(kShowAlways,
                  asymmetry_enabled ? "asymmetric evaluation enabled\n" : "asymmetric evaluation disabled\n");
  return 1;
}

int RunSwindleCommand(SearchContext*) {
  SetOnOffSetting(&swindle_enabled, "usage:  swindle on|off\n", OtherWord::kShowsUsage);
  return 1;
}

int RunExtensionsCommand(SearchContext*) {
  const char* name = command_words[1];
  int amount = 0;
  // The amount is read before the name is looked at, so an unreadable number leaves every
  // extension as it was.
  if (!ReadExtensionAmount(command_words[2], &amount)) {
    PrintDirect("usage:  extensions <name> <plies>\n");
    return 1;
  }
  // The five names start with different letters, so a non-empty abbreviation can fit only one of
  // them. With an unknown name nothing changes, and the report simply shows the current values.
  // "extensions check 0.75" stores 45.
  if (IsCommandAbbreviation("check", name)) check_extension = amount;
  if (IsCommandAbbreviation("onerep", name)) onerep_extension = amount;
  if (IsCommandAbbreviation("pushpp", name)) pushpp_extension = amount;
  if (IsCommandAbbreviation("recapture", name)) recapture_extension = amount;
  if (IsCommandAbbreviation("mate", name)) mate_threat_extension = amount;
  if (!personality_loading) ReportExtensions();
  return 1;
}

int RunSelectiveCommand(SearchContext*) {
  long min = 0, max = 0;
  // Both numbers are checked before either is stored, so a bad second word cannot leave a
  // half-changed pair.
  if (command_word_count < 3 || !ReadIntegerInRange(command_words[1], kLowestNullDepth, kHighestNullDepth, &min) ||
      !ReadIntegerInRange(command_words[2], kLowestNullDepth, kHighestNullDepth, &max)) {
    PrintForClass(kShowGeneral, "usage: selective min max\n");
    ReportNullReductions();
    return 1;
  }
  // A depth is stored as that depth plus one ply, in sixtieths: 2 gives 180, and the highest
  // depth, 60, gives 3660. -1 gives 0, which is the stored form of "off".
  null_reduction_min = static_cast<int32_t>((min + 1) * 60);
  null_reduction_max = static_cast<int32_t>((max + 1) * 60);
  // A typed 0 arrives here as 60 and must also mean "off", so it is turned into the same 0 that -1
  // gives. The smallest reduction in use is therefore 120, for a depth of 1.
  if (null_reduction_min == 60) null_reduction_min = 0;
  if (null_reduction_max == 60) null_reduction_max = 0;
  if (!personality_loading) ReportNullReductions();
  return 1;
}

int RunNoiseCommand(SearchContext*) {
  if (command_word_count < 2) {
    PrintDirect("usage:  noise <n>\n");
    return 1;
  }
  // A word that is not a number gives 0.
  noise_threshold = std::atoi(command_words[1]);
  PrintForClass(kShowGeneral, "noise level set to %d.\n", noise_threshold);
  return 1;
}

int RunLearnCommand(SearchContext*) {
  static const char kUsage[] = "usage:  learn <flags 0-7> | learn <trigger> <cutoff>\n";
  // The number of words picks the form: one argument is a set of flags, two are a trigger and a
  // cutoff. Any other count does nothing.
  if (command_word_count == 2) {
    long flags = 0;
    if (!ReadIntegerInRange(command_words[1], 0, 7, &flags)) {
      PrintDirect(kUsage);
      return 1;
    }
    // Bit 1 is book learning, bit 2 position learning and bit 4 result learning. The value
    // replaces all three, so "learn 5" turns book and result learning on and position learning
    // off.
    learning_flags = static_cast<int>(flags);
    PrintForClass(kShowGeneral, (learning_flags & 1) ? "book learning enabled\n" : "book learning disabled\n");
    PrintForClass(kShowGeneral, (learning_flags & 4) ? "result learning enabled\n" : "result learning disabled\n");
    PrintForClass(kShowGeneral,
                  (learning_flags & 2) ? "position learning enabled\n" : "position learning disabled\n");
  } else if (command_word_count == 3) {
    // Both thresholds are read into locals first, so that a bad cutoff does not leave a new
    // trigger beside the old cutoff.
    int trigger = 0, cutoff = 0;
    if (!ReadLearningThreshold(command_words[1], &trigger) || !ReadLearningThreshold(command_words[2], &cutoff)) {
      PrintDirect(kUsage);
      return 1;
    }
    position_learn_trigger = trigger;
    position_learn_cutoff = cutoff;
    PrintForClass(kShowGeneral, "learning trigger = %s\n", FormatScoreColumn(position_learn_trigger, 1));
    PrintForClass(kShowGeneral, "learning cutoff = %s\n", FormatScoreColumn(position_learn_cutoff, 1));
  }
  return 1;
}

int RunStoreCommand(SearchContext* ctx) {
  if (command_word_count < 2) {
    PrintDirect("usage:  store <value>\n");
    return 1;
  }
  // The message names pawns, so that is the range enforced.
  double pawns = 0;
  if (!ReadNumberInRange(command_words[1], -32, 32, &pawns)) {
    PrintForClass(kShowAlways, "ERROR.  -32 <= score <= 32 is an acceptable value\n");
    return 1;
  }
  // They are opened at start-up only while position learning is on.
  if (position_bin_file == nullptr || position_lrn_text_file == nullptr) {
    PrintRefusal("position learning files not open", "store",
                 "position.bin and position.lrn are not open: nothing is stored.\n");
    return 1;
  }
  int value = static_cast<int>(pawns * 100);
  // Position learning is switched on only after the checks have passed, and it stays on after the
  // command.
  learning_flags |= 2;
  // The lesson is written as after a 55-ply search with no best move, in the book.
  uint8_t kept_depth = saved_line.found_depth;
  uint8_t kept_length = saved_line.pathl;
  int kept_moves_since_book = moves_since_book;
  saved_line.found_depth = 55;
  saved_line.pathl = 0;
  moves_since_book = 0;
  // The score before the lesson is set a pawn above the stored one but never below 0: 1.5 pawns
  // give value 150 and previous 250, while -2 pawns give -200 and previous 0.
  int previous = value + 100 > 0 ? value + 100 : 0;
  StorePositionLesson(ctx, wtm, previous, value);
  saved_line.found_depth = kept_depth;
  saved_line.pathl = kept_length;
  moves_since_book = kept_moves_since_book;
  return 1;
}

int RunModeCommand(SearchContext*) {
  if (command_word_count < 2) {
    PrintDirect(tournament_mode ? "tournament mode.\n" : "normal mode.\n");
    return 1;
  }
  if (IsCommandWord(1, "tournament")) {
    // The book weights are left as they are. While this is set, "name" makes no adjustments for
    // listed opponents.
    tournament_mode = 1;
    PrintDirect("use 'settc' command if a game is restarted after tavrok\n");
    PrintDirect("has been terminated for any reason.\n");
    PrintDirect("tournament mode.\n");
    return 1;
  }
  if (IsCommandWord(1, "match")) {
    tournament_mode = 0;
    // The order is learn, freq, CAP, eval: a match leans on what was learned and gives the other
    // three little weight.
    SetBookWeights(1.0f, 0.2f, 0.1f, 0.1f);
    PrintDirect("normal mode.\n");
    return 1;
  }
  if (!IsCommandWord(1, "normal")) PrintDirect("usage:  mode normal|tournament\n");
  tournament_mode = 0;
  // Puts back the full set of weights, so "mode normal" also undoes the ones that "mode match"
  // chose.
  SetBookWeights(1.0f, 1.0f, 0.7f, 0.5f);
  PrintDirect("normal mode.\n");
  return 1;
}

int RunBookWeightsCommand(SearchContext*) {
  if (command_word_count < 2) {
    ReportBookWeights();
    return 1;
  }
  // The value has no range check, and text that is not a number counts as 0. An unknown weight
  // name changes nothing.
  float value = static_cast<float>(std::atof(command_words[2]));
  if (IsCommandWord(1, "freq"))
    book_freq_weight = value;
  else if (IsCommandWord(1, "eval"))
    book_eval_weight = value;
  else if (IsCommandWord(1, "learn"))
    book_learn_weight = value;
  else if (IsCommandWord(1, "CAP"))
    book_cap_weight = value;
  return 1;
}

int RunShowCommand(SearchContext*) {
  if (command_word_count < 2) {
    PrintDirect("usage:  show book\n");
    return 1;
  }
  if (IsCommandAbbreviation("book", command_words[1])) {
    // Each call flips the setting, and the message then tells the new state; there is no on or off
    // word.
    show_book_statistics = !show_book_statistics;
    PrintForClass(kShowGeneral, show_book_statistics ? "show book statistics\n" : "don't show book statistics\n");
  }
  return 1;
}

int RunTraceCommand(SearchContext*) {
  PrintDirect("Sorry, but I can't display traces unless compiled with -DTRACE\n");
  if (command_word_count < 2) {
    PrintDirect("usage:  trace <depth>\n");
    return 1;
  }
  trace_depth = std::atoi(command_words[1]);
  std::printf("trace=%d\n", trace_depth);
  std::fflush(stdout);
  return 1;
}

int RunInfoCommand(SearchContext*) {
  PrintForClass(kShowGeneral, "Tavrok version %s\n", kVersionString);
  // The counts are widened to 64 bits before they are multiplied, since a large table exceeds 32
  // bits: 134217728 buckets of 48 bytes are 6442450944 bytes. The 48 and 24 are bytes per bucket
  // and per pawn entry, and have to follow any change in the size of those.
  PrintForClass(kShowGeneral, "hash table memory =      %s bytes.\n",
                FormatMemorySize(static_cast<uint64_t>(tt_bucket_count) * 48, 1));
  PrintForClass(kShowGeneral, "pawn hash table memory = %s bytes.\n",
                FormatMemorySize(static_cast<uint64_t>(pawn_tt_entry_count) * 24, 1));
  PrintForClass(kShowGeneral, "EGTB cache memory =      %s bytes.\n",
                FormatMemorySize(static_cast<uint64_t>(tb_cache_bytes), 1));
  // Times are kept in hundredths of a second, so a minute is 6000. 12345 shows as 2 minutes 3
  // seconds, with the remainder dropped.
  auto minutes = [](int time) { return time / 6000; };
  auto seconds = [](int time) { return (time / 100) % 60; };
  bool known_kind = true;
  // Kind 0 has a number of moves in both controls, kind 1 is one control for the whole game, and
  // kind 2 is a number of moves followed by the rest of the game. The last two print whole minutes
  // only, so 9000 shows as 1.
  switch (time_control_kind) {
    case 0:
      PrintForClass(kShowGeneral, "%d moves/%d minutes %d seconds primary time control\n", control_moves,
                    minutes(control_time), seconds(control_time));
      PrintForClass(kShowGeneral, "%d moves/%d minutes %d seconds secondary time control\n", secondary_moves,
                    minutes(secondary_time), seconds(secondary_time));
      break;
    case 1:
      PrintForClass(kShowGeneral, " game/%d minutes primary time control\n", minutes(control_time));
      break;
    case 2:
      PrintForClass(kShowGeneral, "%d moves/%d minutes primary time control\n", control_moves,
                    minutes(control_time));
      PrintForClass(kShowGeneral, "game/%d minutes secondary time control\n", minutes(secondary_time));
      break;
    default:
      known_kind = false;
  }
  // The increment is in hundredths too and prints as whole seconds. For an unknown kind it is left
  // out along with the time control.
  if (known_kind && time_increment != 0)
    PrintForClass(kShowGeneral, "increment %d seconds.\n", time_increment / 100);
  ReportBookWeights();
  return 1;
}

// Accepts a command word that needs no action: it returns 1 like the other handlers here and
// changes nothing.
int RunIgnoredCommand(SearchContext*) { return 1; }
