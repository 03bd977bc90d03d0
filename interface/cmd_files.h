// File, position and mode commands: help text ("help"), command files ("input"),
// titled positions ("load"), position output ("savepos"), the game's tags ("pgn",
// "tags"), turning and mirroring the board ("flip", "flop") and the move-generator
// timing ("perf").
#pragma once

#include "core/context.h"
#include "core/fen.h"  // FormatPositionText, the text "savepos" writes

int RunHelpCommand(SearchContext* ctx);
int RunInputCommand(SearchContext* ctx);
int RunLoadCommand(SearchContext* ctx);
int RunPgnCommand(SearchContext* ctx);
int RunTagsCommand(SearchContext* ctx);
int RunFlipCommand(SearchContext* ctx);
int RunFlopCommand(SearchContext* ctx);
int RunSaveposCommand(SearchContext* ctx);
int RunPerfCommand(SearchContext* ctx);
