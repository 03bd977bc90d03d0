// The move parsers on any text in a few positions: a move they answer is legal, and the
// text the engine writes for it, short or long, reads back to the same move.
#include <cstdlib>
#include <string>

#include "core/context.h"
#include "core/legality.h"
#include "core/notation.h"
#include "core/settings.h"
#include "fuzz/fuzz_support.h"
#include "interface/commands.h"
#include "interface/input.h"
#include "interface/pgn.h"

namespace {

// Positions rich in special moves: castling both ways, en passant, promotions with and
// without capture, and pieces that need disambiguation.
const char* const kPositions[] = {
    "",
    "setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "setboard r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "setboard 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "setboard 1n2k3/1P6/8/3pP3/8/8/6p1/R3K2R w KQ d6",
    "setboard 4k3/8/8/8/1N3N2/8/1N3N2/4K3 w - -",
    "setboard rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
    "setboard 4k3/1P6/8/8/8/8/6p1/4K2R b K -",
};

// The move is legal, and its text reads back in both output forms (the game record
// holds whichever form "output" chose).
void CheckAnswer(SearchContext* ctx, PackedMove move, int side) {
  if (move == 0) return;
  if (!IsMoveLegal(ctx, 0, side, move)) std::abort();
  for (int long_form : {0, 1}) {
    long_algebraic_output = long_form;
    std::string written = FormatMoveText(ctx, move, 0, side);
    if (ParseSanMove(ctx, written.c_str(), 0, side, 1, 0) != move) std::abort();
  }
  long_algebraic_output = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrepareFuzzEngine();
  ResetFuzzGame();
  if (size == 0) return 0;
  const size_t choice = data[0] % (sizeof kPositions / sizeof kPositions[0]);
  SearchContext* ctx = search_context;
  if (kPositions[choice][0]) {
    std::snprintf(input_line, sizeof input_line, "%s", kPositions[choice]);
    ExecuteCommand(ctx);
  }
  const int side = wtm;
  std::string text = FuzzText(data + 1, size - 1, 127);
  CheckAnswer(ctx, ParseSanMove(ctx, text.c_str(), 0, side, data[0] & 0x40 ? 0 : 1, 0), side);
  CheckAnswer(ctx, ParseCoordinateMove(ctx, text.c_str(), 0, side, 1, 0), side);
  const int32_t token = ParseMoveToken(ctx, text.c_str(), 0, side);
  if (token > 0) CheckAnswer(ctx, static_cast<PackedMove>(token), side);
  return 0;
}
