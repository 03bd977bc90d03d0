// Evaluation commands: "score", the static evaluation of the game position split
// into its parts, each shown from White's side.
#pragma once

#include "search/context.h"

// "score": the root side becomes the side not to move, the per-search tables are
// prepared for it, and the parts and the total are reported (class 128).
int RunScoreCommand(SearchContext* ctx);
