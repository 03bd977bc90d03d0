// The PGN token scanner on any file: it ends at the end of the file, every token fits
// the command line, and the moves it yields are played and stay consistent.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/board.h"
#include "core/context.h"
#include "core/makemove.h"
#include "fuzz/fuzz_support.h"
#include "interface/input.h"
#include "interface/pgn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrepareFuzzEngine();
  ResetFuzzGame();
  if (size == 0) return 0;
  const int mode = data[0] & 1;  // mode 1 also yields the first word of each comment
  FILE* file = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "rb");
  if (file == nullptr) return 0;
  SearchContext* ctx = search_context;
  ScanPgnToken(nullptr, 0);
  // Every call takes at least one byte or one line of the file, or ends it.
  for (size_t calls = 0;; calls++) {
    if (calls > 2 * size + 16) std::abort();
    int kind = ScanPgnToken(file, mode);
    if (kind == kPgnEnd) break;
    if (std::strlen(input_line) >= sizeof input_line) std::abort();
    if (kind != kPgnMoveToken) continue;
    int32_t move = ParseMoveToken(ctx, input_line, 0, wtm);
    if (move > 0) {
      ApplyRootMove(ctx, static_cast<PackedMove>(move), wtm);
      wtm = !wtm;
    }
  }
  std::fclose(file);
  CheckEveryMove();
  return 0;
}
