#include "search/output.h"

#include <cstdio>

#include "core/printer.h"
#include "interface/game.h"
#include "search/context.h"
#include "search/format.h"
#include "search/iterate.h"

void PrintRootProgressLine(SearchContext* ctx, int elapsed) {
  std::printf(ponder_search_active ? "               %2i   %s%7s?  " : "               %2i   %s%7s*  ", current_iteration,
              FormatClockColumn(static_cast<unsigned>(elapsed)), ctx->root_count_text);
  if (display_class_mask & kShowMoveNumbers) {
    std::printf("%d. ", game_move_number);
    if (!search_root_side) std::printf("... ");
  }
  std::printf("%s      \r", ctx->searching_move_san);
  std::fflush(stdout);
}
