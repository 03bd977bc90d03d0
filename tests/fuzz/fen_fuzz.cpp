// The FEN reader on any text: a position it accepts must be consistent in every field,
// also after each move, and a refusal that keeps the game must change nothing.
#include <cstdlib>
#include <cstring>

#include "core/board.h"
#include "core/context.h"
#include "core/fen.h"
#include "core/words.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrepareFuzzEngine();
  ResetFuzzGame();
  if (size == 0) return 0;
  // The first byte chooses the reader's options; the rest is the record.
  const bool keep_game_state = data[0] & 1;
  const FenRefusal refusal = (data[0] & 2) ? FenRefusal::kKeepPosition : FenRefusal::kStartPosition;
  std::string text = FuzzText(data + 1, size - 1, 511);
  static char buffers[kMaxWords][kWordSize];
  static char* words[kMaxWords];
  for (int i = 0; i < kMaxWords; i++) words[i] = buffers[i];
  int count = SplitIntoWords(text.c_str(), words, " \t;=");
  SearchContext* ctx = search_context;
  const BoardState before = ctx->current_board;
  const bool accepted = ParseFenPosition(&ctx->ply_state[0], count, words, keep_game_state, refusal);
  if (!accepted && refusal == FenRefusal::kKeepPosition &&
      std::memcmp(&before, &ctx->current_board, sizeof before) != 0)
    std::abort();
  CheckEveryMove();
  return 0;
}
