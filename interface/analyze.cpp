#include "interface/analyze.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/board.h"
#include "core/diagram.h"
#include "core/game_state.h"
#include "core/makemove.h"
#include "core/notation.h"
#include "core/printer.h"
#include "core/settings.h"
#include "core/words.h"
#include "interface/cmd_game.h"
#include "interface/cmd_protocol.h"
#include "interface/cmd_settings.h"
#include "interface/commands.h"
#include "interface/game.h"
#include "interface/input.h"
#include "interface/mainloop.h"
#include "interface/speech.h"
#include "search/eval/terms.h"
#include "search/iterate.h"
#include "search/ponder.h"
#include "search/status.h"

namespace {

constexpr int kAnalysisDisplayClasses = kShowMoveTimes | kShowVariationChange | kShowVariationEnd;

void PrintAnalysisPrompt() {
  if (xboard_mode) return;
  std::printf("analyze.%s(%d): ", SideName(wtm), game_move_number);
  std::fflush(stdout);
}

// Searches the position until input stops it or a stop rule other than time ends it.
void SearchAnalysisPosition(SearchContext* ctx) {
  KeepGamePosition(ctx);  // what commands run during the search show
  saved_line.pathl = 0;
  saved_line.found_depth = 0;
  ponder_outcome = 0;
  ponder_search_active = 1;
  ctx->ply_state[1] = ctx->ply_state[0];
  RunDeepeningLoop(wtm, 1, 0);
  if (last_move_from_book) moves_since_book = 0;
  ponder_search_active = 0;
}

// The line to act on, split into command_words: the one that stopped the search, or
// the next one read (logged; time announcements and empty lines are passed over).
// False at the end of standard input; a command file that ends gives way to the
// stream it was opened from.
bool TakeAnalysisLine() {
  if (ponder_outcome != 0) {
    command_word_count = SplitIntoWords(input_line, command_words, " \t;");
    return true;
  }
  for (;;) {
    const int depth = CommandFileDepth();
    if (ReadInputLine(1, input_line) < 0) {
      if (depth == 0) return false;
      continue;
    }
    command_word_count = SplitIntoWords(input_line, command_words, " \t;");
    PrintForClass(kShowGeneral, "%s\n", input_line);
    if (command_word_count > 0 && std::strstr(command_words[0], "timeleft") == nullptr) return true;
    PrintAnalysisPrompt();
  }
}

// "back [n]": n plies back (1 without a number, none for 0 or less), never before
// the game's first position; the record is replayed to that point.
void TakeBackPlies(SearchContext* ctx) {
  const long plies = command_word_count > 1 ? std::strtol(command_words[1], nullptr, 10) : 1;
  for (long i = 0; i < plies && !IsAtFirstPosition(); i++) {
    wtm = !wtm;
    if (!wtm) game_move_number--;
  }
  if (game_move_number < 1) {  // a move number set below 1 with "mn"
    game_move_number = 1;
    wtm = 1;
  }
  char line[32];
  std::snprintf(line, sizeof line, "reset %d", game_move_number);
  RunCommandLine(ctx, line);
}

// Plays the move of the line's first word, or reports the line.
void PlayAnalysisMove(SearchContext* ctx) {
  command_word_count = SplitIntoWords(input_line, command_words, " \t;");
  const PackedMove move = ParseSanMove(ctx, command_words[0], 0, wtm, 1, 0);
  if (move == 0) {
    std::printf("illegal move: %s\n", input_line);
    std::fflush(stdout);
    return;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%s", FormatMoveText(ctx, move, 0, wtm));
  WriteRecordSlot(CurrentRecordSlot(), text);
  PrintForClass(kShowGeneral, "%s(%d): ", SideName(wtm), game_move_number);
  PrintForClass(kShowGeneral, "%s\n", text);
  if (speech_enabled) PlaySpeechForText(text);
  ApplyRootMove(ctx, move, wtm);
  game_has_moves = 1;  // the record holds the move: a new game must not overwrite it
  mate_score_seen = 0;
  if (log_stream != nullptr) PrintBoardDiagram(log_stream, ctx->current_board);
  wtm = !wtm;
  if (wtm) game_move_number++;
}

}  // namespace

void RunAnalysisMode() {
  SearchContext* ctx = search_context;
  const int saved_swindle = swindle_enabled;
  const int32_t saved_asymmetry = king_safety_asymmetry;
  in_analysis = 1;
  swindle_enabled = 0;
  ponder_move = 0;
  king_safety_asymmetry = 0;
  asymmetry_enabled = 0;
  if (!xboard_mode) display_class_mask |= kAnalysisDisplayClasses;
  PrintDirect("Analyze Mode: type \"exit\" to terminate.\n");

  for (;;) {
    // A ping read between searches is answered before the next one starts.
    SendPendingPongs();
    SearchAnalysisPosition(ctx);
    PrintAnalysisPrompt();
    if (!TakeAnalysisLine()) break;
    if (IsCommandWord(0, "exit")) break;
    if (IsCommandAbbreviation("back", command_words[0])) {
      TakeBackPlies(ctx);
      continue;
    }
    if (ExecuteCommand(ctx) != kNotACommand) continue;
    PlayAnalysisMove(ctx);
  }

  PrintDirect("analyze complete.\n");
  in_analysis = 0;
  ponder_search_active = 0;
  swindle_enabled = saved_swindle;
  king_safety_asymmetry = saved_asymmetry;
}

int RunAnalyzeCommand(SearchContext* /*ctx*/) {
  if (!in_analysis) RunAnalysisMode();
  return kCommandDone;
}
