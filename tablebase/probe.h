// The engine's probe of the endgame tablebases.
#pragma once

struct SearchContext;

extern int tablebase_men_limit;  // most men on the board for which the tablebases are probed; 0 none

// Looks the position at `ply` with `wtm` to move up in the tablebases: answers 1 with
// the value in *score, else 0. Stands in for the probe until tablebase access exists:
// it always answers "no tablebase result", as the program does without tablebases.
int ProbeTbScore(SearchContext* ctx, int ply, int wtm, int* score);
