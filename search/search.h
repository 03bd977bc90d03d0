// The alpha-beta search below the root: principal-variation search with the
// transposition table, repetition and fifty-move draws, tablebase probes, the null
// move, internal iterative deepening, extensions and staged move selection.
#pragma once

#include <cstdint>

#include "core/exchange.h"  // capture_order_values

struct SearchContext;

// Extension and reduction settings, in sixtieths of a ply ("extensions", "selective").
extern int32_t check_extension;        // move that gives check (default 60)
extern int32_t onerep_extension;       // only one evasion when in check (default 45)
extern int32_t recapture_extension;    // recapture on the square of the previous capture (default 45)
extern int32_t pushpp_extension;       // pawn move to its seventh rank (default 45)
extern int32_t mate_threat_extension;  // the null move showed a mate threat (default 45)
extern int32_t null_reduction_min;     // null-move reduction in most positions (default 180)
extern int32_t null_reduction_max;     // deep nodes with more than 9 piece units (default 240)

// 1 on the squares of ranks 2 and 7: a pawn arriving there gets the push extension.
inline constexpr bool IsPushExtensionSquare(int square) { return square / 8 == 1 || square / 8 == 6; }

// Score of the node at `ply` for `wtm`; depth in sixtieths of a ply (at least 60).
int SearchAlphaBeta(SearchContext* ctx, int alpha, int beta, int wtm, int depth, int ply, int do_null,
                    int after_recapture);

// Line hand-over (ply_lines entry p holds the best line from ply p): a node that ends
// without children writes its parent's entry as a line ending here, with how it ends
// (kTailPlain, kTailTableHit, kTailTablebase).
void WriteTerminalLine(SearchContext* ctx, int ply, int tail_kind);
// Copies the node's line (entry ply) into its parent's entry, prefixed with the move
// that led to the node.
void CopyLineToParent(SearchContext* ctx, int ply);
// True when the move list of a new node at `ply` could reach the scratch area of the
// move pool; such a node is scored statically.
bool IsMovePoolFull(const SearchContext* ctx, int ply);
