/*
 * Turns a line of text into a call of the handler that its first word selects. ExecuteCommand
 * splits input_line into the shared command_words, deals with blank, '#' and '!' lines itself,
 * then scans one constant table from the top and takes the first row that matches. The row also
 * says what happens while a search runs, which is decided before the handler is called.
 * RunCommandFile feeds the same path from a file, and the lookup and listing functions read the
 * same table, so its order and match rules hold for them too.
 */
#include "interface/commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "core/words.h"
#include "interface/analyze.h"
#include "interface/annotate.h"
#include "interface/benchmark.h"
#include "interface/cmd_book.h"
#include "interface/cmd_clock.h"
#include "interface/cmd_eval.h"
#include "interface/cmd_files.h"
#include "interface/cmd_game.h"
#include "interface/cmd_import.h"
#include "interface/cmd_players.h"
#include "interface/cmd_protocol.h"
#include "interface/cmd_settings.h"
#include "interface/cmd_tables.h"
#include "interface/editor.h"
#include "interface/input.h"
#include "interface/perft.h"
#include "interface/pgn.h"
#include "interface/testsuite.h"
#include "search/status.h"

namespace {

// A row refuses or takes the typed word by its own rule, and a refused word goes on to later rows.
// Thus "book" is taken by its exact row, while "boo" passes both exact rows and ends at
// "bookpath".
enum class Match : uint8_t {
  kPrefix,            // the typed word equals the command word or begins it
  kExact,             // the typed word equals the command word
  kPrefixNotEd,       // by prefix, but "ed" alone is not taken
  kSecondWordCreate,  // any first word, the second word exactly "create"
  kFenPosition,       // a first word with more than three '/': a position without "setboard"
};

// Read only by ExecuteCommand, and only while the engine searches its own move or ponders; an idle
// engine runs every row.
enum class Busy : uint8_t {
  kRuns,              // runs while a search is running
  kRefused,           // answers 2 while a search is running
  kAborts,            // answers 3 while a search is running
  kRefusedAtConsole,  // refused while searching outside xboard and chess-server modes
};

// The word is what the user types or abbreviates, except in the "create" and "(position)" rows,
// where it serves as a name for LookUpCommandWord.
struct CommandRow {
  const char* word;
  Match match;
  Busy busy;
  CommandHandler handler;  // every row has one (a test checks it)
};

using M = Match;
using B = Busy;

// The command words in dispatch order: the first row that matches wins.
constexpr CommandRow kCommandTable[] = {
    {".", M::kPrefix, B::kRuns, RunProgressCommand},
    {"accepted", M::kPrefix, B::kRuns, RunAcceptedCommand},
    {"adaptive", M::kPrefix, B::kRuns, RunAdaptiveCommand},
    {"alarm", M::kPrefix, B::kRuns, RunAlarmCommand},
    {"analyze", M::kPrefix, B::kRefused, RunAnalyzeCommand},
    {"annotate", M::kPrefix, B::kRefused, RunAnnotateCommand},
    {"annotateh", M::kPrefix, B::kRefused, RunAnnotateCommand},
    {"annotatet", M::kPrefix, B::kRefused, RunAnnotateCommand},
    {"ansi", M::kPrefix, B::kRuns, RunAnsiCommand},
    {"asymmetry", M::kPrefix, B::kRuns, RunAsymmetryCommand},
    {"batch", M::kPrefix, B::kRuns, RunBatchCommand},
    {"beep", M::kPrefix, B::kRuns, RunXboardIgnoredCommand},
    {"bench", M::kPrefix, B::kRefused, RunBenchCommand},
    {"bk", M::kPrefix, B::kRuns, RunBookReplyCommand},
    {"white", M::kExact, B::kRefused, RunWhiteCommand},
    {"black", M::kExact, B::kRefused, RunBlackCommand},
    {"bogus", M::kPrefix, B::kRuns, RunXboardIgnoredCommand},
    {"bookw", M::kExact, B::kRuns, RunBookWeightsCommand},
    {"book", M::kExact, B::kRuns, RunBookCommandLine},
    {"create", M::kSecondWordCreate, B::kRefused, RunBookCommandLine},
    {"channel", M::kPrefix, B::kRuns, RunChannelCommand},
    {"cache", M::kPrefix, B::kRuns, RunCacheCommand},
    {"clock", M::kPrefix, B::kRuns, RunClockCommand},
    {"computer", M::kPrefix, B::kRuns, RunComputerCommand},
    {"display", M::kPrefix, B::kRuns, RunDisplayCommand},
    {"depth", M::kExact, B::kRuns, RunDepthCommand},
    {"draw", M::kPrefix, B::kRuns, RunDrawCommand},
    {"drawscore", M::kPrefix, B::kRuns, RunDrawscoreCommand},
    {"easy", M::kPrefix, B::kRefused, RunEasyCommand},
    {"echo", M::kPrefix, B::kRuns, RunIgnoredCommand},
    {"title", M::kPrefix, B::kRuns, RunIgnoredCommand},
    {"edit", M::kPrefixNotEd, B::kRefused, RunEditCommand},
    {"egtb", M::kPrefix, B::kRefused, RunEgtbCommand},
    {"end", M::kPrefix, B::kRuns, RunEndCommand},
    {"quit", M::kPrefix, B::kRuns, RunEndCommand},
    {"eot", M::kPrefix, B::kRuns, RunEotCommand},
    {"evaluation", M::kPrefix, B::kRuns, RunEvaluationCommand},
    {"evtest", M::kPrefix, B::kRefused, RunEvtestCommand},
    {"exit", M::kPrefix, B::kRuns, RunExitCommand},
    {"extensions", M::kPrefix, B::kRuns, RunExtensionsCommand},
    {"flag", M::kExact, B::kRuns, RunFlagCommand},
    {"flip", M::kPrefix, B::kRefused, RunFlipCommand},
    {"flop", M::kPrefix, B::kRefused, RunFlopCommand},
    {"force", M::kPrefix, B::kAborts, RunForceCommand},
    {"go", M::kPrefix, B::kRefused, RunGoCommand},
    {"move", M::kPrefix, B::kRefused, RunGoCommand},
    {"history", M::kPrefix, B::kRuns, RunHistoryCommand},
    {"hard", M::kPrefix, B::kRuns, RunHardCommand},
    {"hash", M::kPrefix, B::kRefused, RunHashCommand},
    {"hashp", M::kPrefix, B::kRefused, RunHashpCommand},
    {"help", M::kPrefix, B::kRuns, RunHelpCommand},
    {"hint", M::kExact, B::kRuns, RunHintCommand},
    {"ics", M::kPrefix, B::kRuns, RunIcsCommand},
    {"import", M::kPrefix, B::kRefused, RunImportCommand},
    {"input", M::kPrefix, B::kRefused, RunInputCommand},
    {"info", M::kPrefix, B::kRuns, RunInfoCommand},
    {"kibitz", M::kPrefix, B::kRuns, RunKibitzCommand},
    {"learn", M::kPrefix, B::kRuns, RunLearnCommand},
    {"level", M::kPrefix, B::kRuns, RunLevelCommand},
    {"list", M::kPrefix, B::kRuns, RunListCommand},
    {"load", M::kPrefix, B::kRefused, RunLoadCommand},
    {"log", M::kPrefix, B::kRuns, RunLogCommand},
    {"mn", M::kPrefix, B::kRuns, RunMnCommand},
    {"mode", M::kPrefix, B::kRuns, RunModeCommand},
    {"name", M::kPrefix, B::kRuns, RunNameCommand},
    {"new", M::kPrefix, B::kAborts, RunNewCommand},
    {"noise", M::kPrefix, B::kRuns, RunNoiseCommand},
    {"operator", M::kPrefix, B::kRuns, RunOperatorCommand},
    {"otime", M::kPrefix, B::kRuns, RunOtimeCommand},
    {"output", M::kPrefix, B::kRuns, RunOutputCommand},
    {"logpath", M::kPrefix, B::kRuns, RunPathCommand},
    {"perspath", M::kPrefix, B::kRuns, RunPathCommand},
    {"bookpath", M::kPrefix, B::kRuns, RunPathCommand},
    {"tbpath", M::kPrefix, B::kRefused, RunPathCommand},
    {"perf", M::kPrefix, B::kRefused, RunPerfCommand},
    {"perft", M::kPrefix, B::kRefused, RunPerftCommand},
    {"personality", M::kPrefix, B::kRuns, RunPersonalityCommand},
    {"pgn", M::kPrefix, B::kRuns, RunPgnCommand},
    {"ping", M::kExact, B::kRuns, RunPingCommand},
    {"playother", M::kExact, B::kRuns, RunPlayotherCommand},
    {"ponder", M::kPrefix, B::kRefused, RunPonderCommand},
    {"post", M::kExact, B::kRuns, RunPostCommand},
    {"nopost", M::kExact, B::kRuns, RunNopostCommand},
    {"protover", M::kExact, B::kRuns, RunProtoverCommand},
    {"random", M::kPrefix, B::kRuns, RunXboardIgnoredCommand},
    {"rating", M::kPrefix, B::kRuns, RunRatingCommand},
    {"remove", M::kExact, B::kRefused, RunRemoveCommand},
    {"reset", M::kPrefix, B::kRefused, RunResetCommand},
    {"read", M::kPrefix, B::kRefused, RunReadCommand},
    {"reada", M::kPrefix, B::kRefused, RunReadCommand},
    {"rejected", M::kPrefix, B::kRuns, RunRejectedCommand},
    {"resign", M::kPrefix, B::kRuns, RunResignCommand},
    {"result", M::kPrefix, B::kRuns, RunResultCommand},
    {"savegame", M::kPrefix, B::kRuns, RunSavegameCommand},
    {"savepos", M::kPrefix, B::kRuns, RunSaveposCommand},
    {"search", M::kPrefix, B::kRefused, RunSearchCommand},
    {"selective", M::kPrefix, B::kRuns, RunSelectiveCommand},
    {"settc", M::kPrefix, B::kRefused, RunSettcCommand},
    {"setboard", M::kPrefix, B::kRefused, RunSetboardCommand},
    {"(position)", M::kFenPosition, B::kRefused, RunFenPositionCommand},
    {"score", M::kPrefix, B::kRefused, RunScoreCommand},
    {"sd", M::kPrefix, B::kRuns, RunSdCommand},
    {"show", M::kPrefix, B::kRuns, RunShowCommand},
    {"sn", M::kPrefix, B::kRuns, RunSnCommand},
    {"speech", M::kPrefix, B::kRuns, RunSpeechCommand},
    {"st", M::kExact, B::kRuns, RunStCommand},
    {"store", M::kPrefix, B::kRefused, RunStoreCommand},
    {"surplus", M::kPrefix, B::kRuns, RunSurplusCommand},
    {"swindle", M::kPrefix, B::kRuns, RunSwindleCommand},
    {"tags", M::kPrefix, B::kRuns, RunTagsCommand},
    {"test", M::kPrefix, B::kRefused, RunTestCommand},
    {"time", M::kPrefix, B::kRefusedAtConsole, RunTimeCommand},
    {"timeleft", M::kPrefix, B::kRuns, RunTimeleftCommand},
    {"trace", M::kPrefix, B::kRuns, RunTraceCommand},
    {"tt", M::kPrefix, B::kRefused, RunTtCommand},
    {"undo", M::kExact, B::kRefused, RunUndoCommand},
    {"usage", M::kPrefix, B::kRuns, RunUsageCommand},
    {"variant", M::kPrefix, B::kRefused, RunVariantCommand},
    {"whisper", M::kPrefix, B::kRuns, RunWhisperCommand},
    {"wild", M::kPrefix, B::kRefused, RunWildCommand},
    {"white", M::kPrefix, B::kRefused, RunWhiteCommand},
    {"xboard", M::kPrefix, B::kRuns, RunXboardCommand},
    {"winboard", M::kPrefix, B::kRuns, RunXboardCommand},
    {"?", M::kPrefix, B::kRuns, RunMoveNowCommand},
};
// Adding or dropping a row stops the build until this number is changed as well, so a row cannot
// vanish unnoticed in an edit.
static_assert(std::size(kCommandTable) == 124);

// Judges the words of the last split, so command_words must be filled before any lookup.
bool RowMatches(const CommandRow& row) {
  const char* typed = command_words[0];
  switch (row.match) {
    case Match::kPrefix:
      return IsCommandAbbreviation(row.word, typed);
    case Match::kExact:
      return std::strcmp(row.word, typed) == 0;
    case Match::kPrefixNotEd:
      // No later row begins with "ed", so typed alone it normally ends as kNotACommand and the
      // caller can try it as a move, such as a pawn capture. "edi" still selects "edit".
      return std::strcmp(typed, "ed") != 0 && IsCommandAbbreviation(row.word, typed);
    case Match::kSecondWordCreate:
      // The first word is not examined here, but a row higher up may have claimed it: "b create"
      // goes to "batch" and never gets this far.
      return IsCommandWord(1, "create");
    case Match::kFenPosition:
      // The board field of a FEN position has seven slashes between its eight ranks. In
      // ExecuteCommand a word can hold slashes only when the whole line has at least seven,
      // because otherwise they are delimiters.
      return CountCharOccurrences(typed, '/') > 3;
  }
  return false;
}

// Leaves out kAborts, which ExecuteCommand must test for itself because it has a different answer.
bool IsBusyRefusal(Busy busy) {
  switch (busy) {
    case Busy::kRefused:
      return true;
    case Busy::kRefusedAtConsole:
      // "time" is the row that uses this: during a search it runs in xboard or chess-server mode
      // and is refused at a plain console.
      return !xboard_mode && !ics_mode;
    default:
      return false;
  }
}

// Row order decides what an abbreviation means: "per" gives "perspath" because that row stands
// above "perf", "perft" and "personality". Moving or inserting a row can therefore change the
// command a short word runs. The pointer is into the constant table and stays valid.
const CommandRow* FindCommandRow() {
  for (const CommandRow& row : kCommandTable)
    if (RowMatches(row)) return &row;
  return nullptr;
}

}  // namespace

// Only names the row: nothing is run, and the rules for a running search are not consulted.
const char* LookUpCommandWord() {
  const CommandRow* row = FindCommandRow();
  return row ? row->word : nullptr;
}

// A row written with too few initialisers still compiles, with a null handler; this finds it
// before ExecuteCommand would call through it.
bool EveryCommandRowHasAHandler() {
  for (const CommandRow& row : kCommandTable)
    if (row.handler == nullptr) return false;
  return true;
}

// The pointers are the table's own string literals, so they outlive the vector.
std::vector<const char*> ListCommandWords() {
  std::vector<const char*> words;
  for (const CommandRow& row : kCommandTable) {
    // These two rows do not compare the first word with their own, so typing "create" or
    // "(position)" by itself would not select them.
    if (row.match == Match::kSecondWordCreate || row.match == Match::kFenPosition) continue;
    // "white" has two rows, an exact one near the top and a prefix one near the end, and is listed
    // once at its first place.
    auto same = [&row](const char* word) { return std::strcmp(word, row.word) == 0; };
    if (std::none_of(words.begin(), words.end(), same)) words.push_back(row.word);
  }
  return words;
}

int RunCommandFile(SearchContext* ctx, const char* path, const char* unknown_line_format) {
  // Taken before the file is opened, so the loop ends only when that file and those opened from it
  // are finished. Called at depth 1, the file makes it 2 and a nested one 3; the loop goes on at 2
  // and stops at 1.
  const int outer_depth = CommandFileDepth();
  const int opened = OpenCommandFile(path);
  if (opened != kCommandFileOpened) return opened;
  while (CommandFileDepth() > outer_depth) {
    // A separate copy keeps the text for the message below, whatever a handler does to input_line
    // in the meantime.
    char line[kInputLineSize];
    // A file that ends gives the end of its stream; the file it was opened from goes on.
    if (ReadInputLine(1, line) < 0) continue;
    // Copies the full size of input_line, which must therefore not exceed kInputLineSize.
    std::memcpy(input_line, line, sizeof input_line);
    // Only an unknown line is acted on; a refusal, an abort or kThinkNow answered by a line goes
    // no further than this loop.
    if (ExecuteCommand(ctx) == kNotACommand && unknown_line_format != nullptr) {
      std::printf(unknown_line_format, line);
      std::fflush(stdout);
    }
  }
  return kCommandFileOpened;
}

// Counts over the whole line, not one word. "log 5 out/a.txt" has a single slash and splits into
// "log", "5", "out" and "a.txt", which is why handlers that take file names split input_line again
// for themselves.
const char* CommandLineDelimiters(const char* line) {
  return CountCharOccurrences(line, '/') >= 7 ? " \t;=" : " \t;=/";
}

// The order of the tests matters: blank, '#' and '!' lines are settled before the table is
// searched, so they cannot end as kNotACommand and be taken for moves.
int ExecuteCommand(SearchContext* ctx) {
  command_word_count = SplitIntoWords(input_line, command_words, CommandLineDelimiters(input_line));
  if (command_word_count == 0) return kCommandDone;
  // Looks at the first word, so a comment may be indented, while '!' below counts only as the very
  // first character of the line.
  if (command_words[0][0] == '#') return kCommandDone;
  if (input_line[0] == '!') {
    // Under a front end the line may come from a server, and a personality file may be
    // chosen by an opponent's name: never hand those to the shell.
    if (xboard_mode || ics_mode || personality_loading) return kCommandDone;
    // Output still in the buffer would otherwise appear after that of the shell command.
    std::fflush(stdout);
    // Passes the raw line after the '!', so the shell sees the slashes, semicolons and equals
    // signs that the split removed.
    int status = std::system(input_line + 1);
    (void)status;
    return kCommandDone;
  }
  const CommandRow* row = FindCommandRow();
  if (row == nullptr) return kNotACommand;
  bool searching = searching_own_move || ponder_search_active;
  // The handler is not run in this case: the answer alone tells the caller to abort.
  if (searching && row->busy == Busy::kAborts) return kAbortSearch;
  if (searching && IsBusyRefusal(row->busy)) return kCommandRefused;
  // The handler's answer is passed on unchanged, kThinkNow included.
  return row->handler(ctx);
}
