/*
 * Turns search scores and hundredth-of-a-second readings into short text. The score and clock
 * functions hand their own static buffer to a shared internal formatter, with a flag for the
 * padded or the compact pattern. Results of two different functions can therefore go into one
 * print call, but two results of the same function cannot.
 */
#include "search/format.h"

#include <cstdio>
#include <cstdlib>

#include "core/types.h"

namespace {

void FormatScore(char* out, size_t size, int score, int wtm, bool column) {
  // With Black to move, -150 becomes 1.50 for White: "   1.50" in a column, "+1.50" compact.
  int white_view = wtm ? score : -score;
  int magnitude = std::abs(score);
  if (magnitude < kMateThreshold) {
    std::snprintf(out, size, column ? "%7.2f" : "%+.2f", white_view / 100.0);
  } else if (magnitude > kMateScore) {
    std::snprintf(out, size, "%s", white_view >= 0 ? (column ? " +infnty" : "+infnty") : (column ? " -infnty" : "-infnty"));
  } else if (score == kMateScore - 2 || score == 1 - kMateScore) {
    // A negative score with Black to move is a White win.
    bool white_wins = (score > 0) == (wtm != 0);
    std::snprintf(out, size, "%s", white_wins ? (column ? "   Mate" : "Mate") : (column ? "  -Mate" : "-Mate"));
  } else {
    // A magnitude of kMateScore - 4 gives 2, shown as Mat02.
    int moves = (kMateScore - magnitude) / 2;
    std::snprintf(out, size, white_view > 0 ? (column ? "  Mat%.2d" : "Mat%.2d") : (column ? " -Mat%.2d" : "-Mat%.2d"),
                  moves);
  }
}

void FormatClock(char* out, size_t size, unsigned time, bool column) {
  if (time < 6000) {
    std::snprintf(out, size, column ? "%6.2f" : "%.2f", time / 100.0);
  } else {
    unsigned seconds = time / 100;
    // The fraction is dropped: 12345 is 123 seconds, shown as 2:03.
    std::snprintf(out, size, column ? "%3u:%02u" : "%u:%02u", seconds / 60, seconds % 60);
  }
}

}  // namespace

const char* FormatScoreColumn(int score, int wtm) {
  static char text[32];
  FormatScore(text, sizeof text, score, wtm, true);
  return text;
}

const char* FormatScoreCompact(int score, int wtm) {
  static char text[32];
  FormatScore(text, sizeof text, score, wtm, false);
  return text;
}

const char* FormatHoursMinutes(unsigned time) {
  static char text[32];
  unsigned minutes = time / 6000;
  std::snprintf(text, sizeof text, "%3u:%02u", minutes / 60, minutes % 60);
  return text;
}

const char* FormatClockColumn(unsigned time) {
  static char text[32];
  FormatClock(text, sizeof text, time, true);
  return text;
}

const char* FormatClockCompact(unsigned time) {
  static char text[32];
  FormatClock(text, sizeof text, time, false);
  return text;
}
