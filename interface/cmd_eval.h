// Evaluation commands: "score", the static evaluation of the game position split
// into its parts, each shown from White's side.
#pragma once

#include "core/context.h"

extern int personality_loading;  // 1 while "personality load" runs the lines of a file

// "score": the root side becomes the side not to move, the per-search tables are
// prepared for it, and the parts and the total are reported (class 128).
int RunScoreCommand(SearchContext* ctx);
