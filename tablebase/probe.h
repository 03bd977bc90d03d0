// The engine's probe of the endgame tablebases: the one door through which the search,
// the root list and the tablebase line ask about a position.
#pragma once

struct SearchContext;

extern int tablebase_men_limit;  // most men on the board for which the tablebases are probed; 0 none (set by
                                 // "egtb", "tbpath")

// Looks up the context's position (en-passant target from `ply`) with `wtm` to move:
// answers 1 with the score in *score, else 0 (the score untouched). The score is on the
// search's mate scale as if the position were the root: a mate with the next move is
// 32766; a draw is the side's draw score. Any position is handled: one without a table,
// a king missing or a pawn on rank 1 or 8 answers 0.
int ProbeTbScore(SearchContext* ctx, int ply, int wtm, int* score);
