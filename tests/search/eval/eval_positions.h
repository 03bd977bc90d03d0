// Test helper: sets a FEN position up through the program's FEN reader as the game
// position at ply 0 and copies it to ply 1, as a search root.
#pragma once

#include <string>

#include "core/board.h"
#include "core/fen.h"
#include "interface/words.h"
#include "search/context.h"
#include "support/test_support.h"

// Returns the side to move (1 White).
inline int SetUpEvalPosition(const std::string& fen) {
  EnsureEngineInitialised();
  static char buffers[kMaxWords][kWordSize];
  static char* words[kMaxWords];
  for (int i = 0; i < kMaxWords; i++) words[i] = buffers[i];
  int count = SplitIntoWords(fen.c_str(), words, " ");
  SearchContext* ctx = search_context;
  ParseFenPosition(&ctx->ply_state[0], count, words, 0);
  ctx->ply_state[1] = ctx->ply_state[0];
  return wtm;
}
