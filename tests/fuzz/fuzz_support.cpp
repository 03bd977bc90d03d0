/*
 * Sets up one engine for the whole process, returns its global game state to the start position,
 * and plays through the moves of whatever position an input leaves. PrepareFuzzEngine has to come
 * first, because the reset and the move walk both use the search context.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>

#include "core/board.h"
#include "core/consistency.h"
#include "core/context.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/printer.h"
#include "interface/cmd_game.h"
#include "interface/input.h"
#include "support/test_support.h"

void PrepareFuzzEngine() {
  static bool done = false;
  if (done) return;
  done = true;
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::perror("stdout");
  EnsureEngineInitialised();
  display_class_mask = 0;
  // Every position set up would be logged: a fuzzing run would fill the disk.
  RunCommandLine(search_context, "log off");
}

void ResetFuzzGame() {
  while (CommandFileDepth() > 0) CloseCommandFile();
  DiscardPendingInput();
  start_fen[0] = '\0';
  SetUpStartPosition(&search_context->ply_state[0]);
  wtm = 1;
}

std::string FuzzText(const uint8_t* data, size_t size, size_t limit) {
  std::string text;
  // A zero byte becomes a blank, so readers of c_str() see the text behind it too.
  for (size_t i = 0; i < size && text.size() < limit; i++) text += data[i] ? static_cast<char>(data[i]) : ' ';
  return text;
}

void CheckEveryMove() {
  SearchContext* ctx = search_context;
  PackedMove moves[256];
  PackedMove* end = ListCaptureMoves(ctx, 0, wtm, moves);
  end = ListQuietMoves(ctx, 0, wtm, end);
  for (PackedMove* m = moves; m < end; m++) {
    ApplyMove(ctx, 0, *m, wtm);
    CheckPositionConsistency(ctx, 1, *m, "fuzz");
    // Every listed move belongs to the ply 0 position, so each is taken back before the next.
    RetractMove(ctx, 0, *m, wtm);
  }
  CheckPositionConsistency(ctx, 0, 0, "fuzz");
}
