#include "book/learn.h"

#include <ctime>

#include "core/game_state.h"

// Stands in for book and result learning until the opening book exists: nothing is learned.
void LearnBook(int, int, int, int, int) {}

void WriteLearningTagLines(FILE* file) {
  std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  std::fprintf(file, "[White \"%s\"]\n[Black \"%s\"]\n[Date \"%4d.%02d.%02d\"]\n", pgn_tags.white_player_name,
               pgn_tags.black_player_name, today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
}
