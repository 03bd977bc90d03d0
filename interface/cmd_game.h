// Game commands: starting, moving, taking back and replaying, setting up positions,
// reading games, results, draws and resignation, pondering, and ending the program.
// Each handler reads command_words and answers an interpreter result (interface/commands.h).
#pragma once

#include "search/context.h"

// Runs `line` through the interpreter as a command of its own.
int RunCommandLine(SearchContext* ctx, const char* line);

// Empties the kept line of the last search and forgets the move to ponder on.
void ClearKeptLine();

int RunSetboardCommand(SearchContext* ctx);
int RunFenPositionCommand(SearchContext* ctx);
int RunEndCommand(SearchContext* ctx);
int RunExitCommand(SearchContext* ctx);
