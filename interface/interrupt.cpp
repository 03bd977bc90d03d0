#include "interface/interrupt.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "core/board.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/makemove.h"
#include "core/notation.h"
#include "core/printer.h"
#include "core/words.h"
#include "interface/cmd_protocol.h"
#include "interface/commands.h"
#include "interface/game.h"
#include "interface/input.h"
#include "interface/mainloop.h"
#include "search/format.h"
#include "search/iterate.h"
#include "search/output.h"
#include "search/ponder.h"
#include "search/root.h"
#include "search/status.h"
#include "search/timecontrol.h"

int own_search_aborted = 0;

namespace {

std::deque<std::string> deferred_lines;

// Keeps the line for the main loop, to run when the engine's own search has ended.
void DeferLine(const char* line) { deferred_lines.emplace_back(line); }

// Standard input has reached its end (the front end has gone, or Ctrl-D at a
// terminal) and no line of it is left: nothing more will come.
bool IsStandardInputClosed() {
  return CommandFileDepth() == 0 && IsStandardInputEnded() && !std::strchr(pending_input, '\n');
}

void PrintProgress(SearchContext* ctx, int ply) {
  int now = GetClockTime(clock_kind);
  int elapsed = now - search_start_time;
  if (xboard_mode) {
    last_clock_reading = now;
    int left = 0;
    for (int i = 0; i < root_move_count; i++)
      if (!(root_move_list[i].search_flags & kRootHandedOut)) left++;
    std::printf("stat01: %d %" PRIu64 " %d %d %d\n", elapsed, ctx->nodes, current_iteration, left, root_move_count);
    std::fflush(stdout);
    return;
  }
  std::printf("time:%s ", FormatClockColumn(elapsed));
  std::printf("nodes:%" PRIu64 "\n", ctx->nodes);
  PrintPlyProgress(ctx, 1, 0, ply);
  std::fflush(stdout);
}

// The opponent played the predicted move: the game position that commands show holds
// it from now on, with the engine to move. The move is made on the kept copy at the
// scratch ply, and the search's board is put back as it stood.
void PlayPredictedMoveOnGamePosition(SearchContext* ctx, PackedMove move) {
  GamePosition& game = game_position_copy;
  const BoardState tree = ctx->current_board;
  ctx->current_board = game.board;
  ctx->ply_state[kScratchPly] = game.state;
  ApplyMove(ctx, kScratchPly, move, game.side);
  game.board = ctx->current_board;
  game.state = ctx->ply_state[kScratchPly + 1];
  game.side = !game.side;
  ctx->current_board = tree;
}

// The opponent's move typed while pondering: the predicted move turns the ponder
// search into the engine's own search; any other legal move ends it. Answers true when
// the polling is to end.
bool HandlePonderReply(SearchContext* ctx) {
  SplitIntoWords(input_line, command_words, " \t;");
  PackedMove move = ParseSanMove(ctx, command_words[0], 0, !search_root_side, 1, 1);
  if (move && move == ponder_move) {
    predicted++;
    PlayPredictedMoveOnGamePosition(ctx, move);
    ponder_outcome = 1;
    ponder_search_active = 0;
    searching_own_move = 1;
    opponent_move_time = GetClockTime(1);
    move_start_time = GetClockTime(clock_kind);
    PrintForClass(kShowGeneral, "predicted move made.\n");
    return false;
  }
  if (move) {
    ponder_outcome = 2;
    stop_search_now = 1;
    return true;
  }
  if (IsCommandWord(0, "SP")) {
    stop_search_now = 1;
    return true;
  }
  PrintForClass(kShowAlways, "Illegal move: %s\n", command_words[0]);
  return false;
}

// Runs one line through the interpreter. Answers true when the polling is to end.
bool HandleCommandLine(SearchContext* ctx) {
  bool adjust = !in_analysis && !wtm;
  if (adjust) game_move_number--;
  int result = ExecuteCommand(ctx);
  if (adjust) game_move_number++;

  if (result == kCommandDone) return false;
  if (result == kCommandRefused || result == kAbortSearch) {
    if (searching_own_move) {
      // The engine's own search. A refused line is dropped at the console, as its
      // message says; a front end's line ("easy" toggled while the engine thinks) runs
      // when the search has ended, without the message. An aborting line ends the
      // search without a move, and runs after the kept ones.
      if (result == kCommandRefused) {
        if (xboard_mode)
          DeferLine(input_line);
        else
          PrintForClass(kShowGeneral, "command not legal now.\n");
        return false;
      }
      DeferLine(input_line);
      own_search_aborted = 1;
      stop_search_now = 1;
      return true;
    }
    stop_search_now = 1;
    ponder_outcome = 2;
    return true;
  }
  if (in_analysis) {
    stop_search_now = 1;
    ponder_outcome = 2;
    return true;
  }
  if (result == kThinkNow) return false;
  if (ponder_search_active && !searching_own_move) return HandlePonderReply(ctx);
  PrintForClass(kShowAlways, "unrecognized/illegal command: %s\n", command_words[0]);
  return false;
}

}  // namespace

int HasDeferredLines() { return !deferred_lines.empty(); }

int TakeDeferredLine(char* destination) {
  if (deferred_lines.empty()) return 0;
  std::snprintf(destination, kInputLineSize, "%s", deferred_lines.front().c_str());
  deferred_lines.pop_front();
  return 1;
}

void PollInputDuringSearch(int ply) {
  SearchContext* ctx = search_context;
  if (finding_ponder_move) {
    stop_search_now = 1;
  } else if (in_test_run && CommandFileDepth() > 0) {
    // The lines after a test run's command belong after the run.
  } else {
    while (ReadInputLine(0, input_line) > 0) {
      command_word_count = SplitIntoWords(input_line, command_words, " \t;");
      if (command_word_count == 0) {
        PrintForClass(kShowGeneral, "ok.\n");
        break;
      }
      if (IsCommandWord(0, ".")) {
        PrintProgress(ctx, ply);
        if (xboard_mode) break;
        continue;
      }
      // A ponder search for Black's reply runs at the next move number; analysis does not.
      if (wtm || in_analysis)
        PrintForClass(kShowGeneral, "%s(%d): %s\n", SideName(wtm), game_move_number, input_line);
      else
        PrintForClass(kShowGeneral, "Black(%d): %s\n", game_move_number - 1, input_line);
      if (IsCommandWord(0, "mn")) {
        if (command_word_count == 2 && IsIntegerText(command_words[1])) {
          game_move_number = ClampMoveNumber(std::strtol(command_words[1], nullptr, 10));
          PrintForClass(kShowGeneral, "move number set to %d\n", game_move_number);
        }
        continue;
      }
      if (IsCommandWord(0, "?")) {
        if (searching_own_move) {
          time_out_count = 1;
          stop_search_now = 1;
        }
        continue;
      }
      if (HandleCommandLine(ctx)) break;
    }
    // Without a front end nothing will end a search on the opponent's time.
    if (!searching_own_move && (ponder_search_active || in_analysis) && IsStandardInputClosed()) stop_search_now = 1;
  }
  if (log_stream) std::fflush(log_stream);
}
