#include "interface/display.h"

#include <cstdio>
#include <string>

#include "core/makemove.h"
#include "core/notation.h"
#include "core/printer.h"
#include "interface/cmd_settings.h"
#include "interface/game.h"
#include "interface/poll.h"

void PrintTermTable(const int* values, int count) {
  if (count == 0) return;
  if (count < 0) {
    for (int rank = 7; rank >= 0; rank--) {
      std::printf("    ");
      for (int file = 0; file < 8; file++) std::printf("%3d ", values[rank * 8 + file]);
      std::printf(" | %d\n", rank + 1);
    }
    std::printf("    ---------------------------------\n");
    std::printf("      a   b   c   d   e   f   g   h\n");
    std::fflush(stdout);
    return;
  }
  int row = count % 10 == 0 ? 10 : count % 8 == 0 ? 8 : 16;
  if (row == 8 && count % 16 == 0) row = 16;
  std::printf("    ");
  for (int i = 0; i < count; i++) {
    std::printf("%3d ", values[i]);
    if ((i + 1) % row == 0) {
      std::printf("\n");
      if (i + 1 < count) std::printf("    ");
    }
  }
  if (count % row != 0) std::printf("\n");
  std::fflush(stdout);
}

const char* FormatMemorySize(uint64_t size, int by_1024) {
  static char text[32];
  uint64_t mega = by_1024 ? 1048576 : 1000000;
  uint64_t kilo = by_1024 ? 1024 : 1000;
  if (size >= mega && size % mega == 0)
    std::snprintf(text, sizeof text, "%4lluM", static_cast<unsigned long long>(size / mega));
  else if (size < kilo)
    std::snprintf(text, sizeof text, "%5llu", static_cast<unsigned long long>(size));
  else
    std::snprintf(text, sizeof text, "%4lluK", static_cast<unsigned long long>(size / kilo));
  return text;
}

namespace {
void SwitchColour(const char* escape) {
  if (!console_colours_enabled || !IsStandardOutputTerminal()) return;
  std::fputs(escape, stdout);
  std::fflush(stdout);
}
}  // namespace

const char* SetHighlightTextColour() {
  SwitchColour("\033[30;107m");  // black on bright white
  return "";
}

const char* SetNormalTextColour() {
  SwitchColour("\033[0;37;40m");  // light grey on black
  return "";
}

const char* FormatVariationText(SearchContext* ctx, int side, VariationLine line) {
  static std::string text;
  text.clear();
  bool numbers = (display_class_mask & kShowMoveNumbers) != 0;
  int move_number = game_move_number;
  char piece[64];
  if (numbers) {
    std::snprintf(piece, sizeof piece, " %d.", move_number);
    text += piece;
    if (!side) text += " ...";
  }
  int last = line.pathl < kMaxPly ? line.pathl : kMaxPly;
  int mover = side;
  ctx->ply_state[1] = ctx->ply_state[0];  // the line starts from the game position
  for (int p = 1; p <= last; p++) {
    if (numbers && p > 1 && mover) {
      std::snprintf(piece, sizeof piece, " %d.", move_number);
      text += piece;
    }
    text += ' ';
    text += FormatMoveText(ctx, line.moves[p], p, mover);
    ApplyMove(ctx, p, line.moves[p], mover);
    mover = !mover;
    if (mover) move_number++;
  }
  for (int p = last; p >= 1; p--) {
    mover = !mover;
    RetractMove(ctx, p, line.moves[p], mover);
  }
  return text.c_str();
}

void PrintTablebaseLine(SearchContext*, int) {}
