#include "interface/cmd_game.h"

#include <cstdio>
#include <cstdlib>

#include "book/learn.h"
#include "core/board.h"
#include "core/fen.h"
#include "core/printer.h"
#include "interface/commands.h"
#include "interface/display.h"
#include "interface/game.h"
#include "interface/input.h"
#include "interface/mainloop.h"
#include "interface/startup.h"

namespace {

// The steps "setboard" and a bare position share, with the position's words.
void SetUpGivenPosition(SearchContext* ctx, int count, char** words) {
  ParseFenPosition(&ctx->ply_state[0], count, words, 0);
  game_move_number = 1;
  if (!wtm) {
    wtm = 1;
    ToggleSideToMove();
  }
  ClearKeptLine();
  game_is_over = 0;
  RunCommandLine(ctx, "savepos *");
  PrintTablebaseLine(ctx, wtm);
}

}  // namespace

int RunCommandLine(SearchContext* ctx, const char* line) {
  std::snprintf(input_line, sizeof input_line, "%s", line);
  return ExecuteCommand(ctx);
}

void ClearKeptLine() {
  ponder_move = 0;
  saved_line.pathl = 0;
  saved_line.found_depth = 0;
}

int RunSetboardCommand(SearchContext* ctx) {
  int count = SplitIntoWords(input_line, command_words, " \t;=");
  if (count < 2) return kCommandDone;
  SetUpGivenPosition(ctx, count - 1, command_words + 1);
  return kCommandDone;
}

int RunFenPositionCommand(SearchContext* ctx) {
  int count = SplitIntoWords(input_line, command_words, " \t;=");
  SetUpGivenPosition(ctx, count, command_words);
  return kCommandDone;
}

// "end" and "quit": book learning at once when due, every file closed, status 0.
int RunEndCommand(SearchContext*) {
  stop_search_now = 1;
  if (!engine_side) last_move_score = -last_move_score;
  if (moves_since_book) LearnBook(wtm, last_move_score, 0, 0, 1);
  FILE** files[] = {&book_bin_file,          &active_starter_book, &book_lrn_text_file, &position_bin_file,
                    &position_lrn_text_file, &game_record_file,    &log_stream};
  for (FILE** file : files) {
    if (*file == nullptr) continue;
    std::fclose(*file);
    *file = nullptr;
  }
  std::fflush(stdout);
  std::exit(0);
}

// "exit": leaves a command file (its unread text is dropped) for standard input.
int RunExitCommand(SearchContext*) {
  if (in_analysis) return 0;  // the analysis loop takes it
  DiscardPendingInput();
  RestoreStandardInput();
  PrintForClass(kShowGeneral, "\n");
  return 1;
}
