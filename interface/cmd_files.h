// File, position and mode commands: help text ("help"), command files ("input"),
// titled positions ("load"), position output ("savepos"), the game's tags ("pgn",
// "tags"), turning and mirroring the board ("flip", "flop") and the move-generator
// timing ("perf").
#pragma once

#include <string>

#include "core/context.h"

// The position at ply 0 as FEN fields: board, side to move, castling rights (a "-"
// stands for none when an en-passant square follows, so the text reads back) and
// the en-passant square when set. No move counters.
std::string FormatPositionText(const SearchContext* ctx);

int RunHelpCommand(SearchContext* ctx);
int RunInputCommand(SearchContext* ctx);
int RunLoadCommand(SearchContext* ctx);
int RunPgnCommand(SearchContext* ctx);
int RunTagsCommand(SearchContext* ctx);
int RunFlipCommand(SearchContext* ctx);
int RunFlopCommand(SearchContext* ctx);
int RunSaveposCommand(SearchContext* ctx);
int RunPerfCommand(SearchContext* ctx);
