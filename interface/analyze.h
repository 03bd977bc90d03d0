// Analysis mode: the engine searches the current position without a time limit,
// showing its thinking, until a line of input arrives; the line is played as a move,
// taken as "back" (take moves back), run as a command, or ends the mode ("exit").
// Then the new position is searched from depth 1. It serves the console and a front
// end's "analyze"; a line from a pipe or a command file stops the search as a typed
// one does, and the end of standard input ends the mode.
#pragma once

#include "core/context.h"
#include "search/status.h"

// Runs until "exit" or the end of standard input.
void RunAnalysisMode();

// "analyze": enters analysis mode (nothing when it runs already).
int RunAnalyzeCommand(SearchContext* ctx);

// Runs `mode` (a mode started from analysis: a test run, the benchmark, annotation) with
// analysis set aside, so that its searches keep to their own limits instead of running
// until input arrives; analysis goes on afterwards.
template <typename Mode>
void RunOutsideAnalysis(Mode mode) {
  const int32_t analysing = in_analysis;
  in_analysis = 0;
  mode();
  in_analysis = analysing;
}
