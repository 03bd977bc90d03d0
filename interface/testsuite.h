// Test suites and the evaluation test. "test" runs the positions of a file with known
// best (or avoid) moves and reports how many the engine solves; the file is either
// titled (a first line holding "title", then command lines, "title" and "solution"
// lines) or EPD (one position and its bm or am field per line). "evtest" prints the
// static evaluation of a list of positions. The readers read their files themselves:
// an EPD line is data and reaches no command, and the command stream that called them
// goes on after the run.
#pragma once

#include <cstdint>

#include "core/context.h"

// Running totals of a test run.
struct TestTotals {
  int tried = 0;       // positions searched and judged
  int right = 0;       // of them solved
  uint64_t nodes = 0;  // nodes of their searches
  int64_t depth = 0;   // sum of the iteration depths reached
  int64_t time = 0;    // sum of the search times, hundredths of a second
};

// A run of test or bench positions: the book closed for the rest of the process (no book
// move), then at the end the solution and the hold limit back at their defaults.
void BeginTestRun();
void EndTestRun();

// The search of one test or bench position: tables wiped, the kept line and the
// evaluation margins reset, then the deepening driver for the side to move as the
// engine's own move under the current limits.
void SearchTestPosition(SearchContext* ctx);

// The summary of a run that tried at least one position (nothing otherwise). Speeds
// are 64-bit; a run that took no time counts as one hundredth.
void PrintTestSummary(const TestTotals& totals);

// The two readers; a file that cannot be opened is reported. A titled reader whose
// first line holds no "title" hands the file to the EPD reader.
void RunTitledTestSuite(const char* name);
void RunEpdTestSuite(const char* name);
// Prints "score=N" (White's view) for the position of each line, after "id=X  " when
// the line names an id.
void RunEvalTestFile(const char* name);

// "test <filename> [exitcnt]" and "evtest <filename> [exitcnt]".
int RunTestCommand(SearchContext* ctx);
int RunEvtestCommand(SearchContext* ctx);
