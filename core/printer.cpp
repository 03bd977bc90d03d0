/*
 * Sends formatted messages to standard output and to the log, each under its own condition.
 */
#include "core/printer.h"

#include <cstdarg>
#include <cstdio>

#include "core/clock.h"

// 4095 less 256 and 512: the ply-1 node and evaluation classes start hidden.
int display_class_mask = 3327;
FILE* log_stream = nullptr;

void PrintDirect(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

void PrintForClass(int display_class, const char* format, ...) {
  va_list args;
  if (display_class & display_class_mask) {
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
  }
  std::fflush(stdout);
  if (log_stream == nullptr) return;
  if (move_time_target < 100 && engine_time_left <= 6000 && display_class != kShowAlways) return;
  // The first vfprintf used up the argument list, so it must be started again.
  va_start(args, format);
  std::vfprintf(log_stream, format, args);
  va_end(args);
  std::fflush(log_stream);
}
