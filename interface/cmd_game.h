// Game commands: starting, moving, taking back and replaying, setting up positions,
// reading games, results, draws and resignation, pondering, and ending the program.
// Each handler reads command_words and answers an interpreter result (interface/commands.h).
#pragma once

#include "core/context.h"
#include "core/fen.h"

int RunNewCommand(SearchContext* ctx);
int RunForceCommand(SearchContext* ctx);
int RunPlayotherCommand(SearchContext* ctx);
int RunWhiteCommand(SearchContext* ctx);
int RunBlackCommand(SearchContext* ctx);
int RunResetCommand(SearchContext* ctx);
int RunUndoCommand(SearchContext* ctx);
int RunRemoveCommand(SearchContext* ctx);
int RunHistoryCommand(SearchContext* ctx);
int RunSetboardCommand(SearchContext* ctx);
int RunFenPositionCommand(SearchContext* ctx);
int RunReadCommand(SearchContext* ctx);
int RunResultCommand(SearchContext* ctx);
int RunResignCommand(SearchContext* ctx);
int RunDrawCommand(SearchContext* ctx);
int RunDrawscoreCommand(SearchContext* ctx);
int RunPonderCommand(SearchContext* ctx);
int RunEasyCommand(SearchContext* ctx);
int RunHardCommand(SearchContext* ctx);
int RunHintCommand(SearchContext* ctx);
int RunMnCommand(SearchContext* ctx);
int RunSearchCommand(SearchContext* ctx);
int RunEndCommand(SearchContext* ctx);
int RunExitCommand(SearchContext* ctx);

// Sets up the position of `count` FEN words as "setboard" does: move number 1, a pass
// for White when Black is to move, the kept line cleared, the position the game's
// start. Answers false when the FEN reader refused it; with kKeepPosition the game is
// then left as it was.
bool SetUpBoardPosition(SearchContext* ctx, int count, char** words, FenRefusal refusal);

// Runs `line` through the interpreter as a command of its own.
int RunCommandLine(SearchContext* ctx, const char* line);

// Empties the kept line of the last search and forgets the move to ponder on.
void ClearKeptLine();

// "NOTICE: %d moves to next time control" after the move number changed.
void PrintControlNotice();
