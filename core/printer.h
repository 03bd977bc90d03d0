// The message printer: engine messages by display class, copied to the log file.
// A line is shown when its class shares a bit with display_class_mask; standard output
// is always flushed. The log copy ignores the mask, except that in fast games (move
// target below one second and at most 60 s on the engine's clock) only class-4095
// lines are copied.
#pragma once

#include <cstdio>

// Display classes.
inline constexpr int kShowMoveTimes = 1;
inline constexpr int kShowVariationChange = 2;
inline constexpr int kShowVariationEnd = 4;
inline constexpr int kShowStatistics = 8;
inline constexpr int kShowExtendedStatistics = 16;
inline constexpr int kShowPly1Moves = 32;
inline constexpr int kShowMoveNumbers = 64;
inline constexpr int kShowGeneral = 128;
inline constexpr int kShowPly1Nodes = 256;
inline constexpr int kShowPly1Evaluations = 512;
inline constexpr int kShowAlways = 4095;

extern int display_class_mask;  // classes shown on standard output (default 3327); "display" sets it
extern FILE* log_stream;        // the open log file, or null; start-up and new games replace it

void PrintForClass(int display_class, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes `text` straight to standard output and flushes it: no display class, no log copy.
void PrintDirect(const char* text);
