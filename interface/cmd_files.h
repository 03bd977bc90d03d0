// File, position and mode commands: command files ("input"), position output
// ("savepos") and the move-generator timing ("perf").
#pragma once

#include <string>

#include "core/context.h"

// The position at ply 0 as FEN fields: board, side to move, castling rights (a "-"
// stands for none when an en-passant square follows, so the text reads back) and
// the en-passant square when set. No move counters.
std::string FormatPositionText(const SearchContext* ctx);

int RunInputCommand(SearchContext* ctx);
int RunSaveposCommand(SearchContext* ctx);
int RunPerfCommand(SearchContext* ctx);
