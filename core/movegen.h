// Move generation: captures (with queen promotions), quiet moves (with castling and
// under-promotions) and check evasions, appended to a caller's array in a fixed order.
// White scans every set from the highest-numbered square down, Black from the lowest
// up, for the moving men and for each man's destinations. Each generator returns the
// position after the last move written.
#pragma once

#include "core/types.h"

struct SearchContext;
struct BoardState;

// Captures of enemy men (the king too), en-passant captures and pawn moves to the last
// rank as queen promotions. Pseudo-legal.
PackedMove* ListCaptureMoves(SearchContext* ctx, int ply, int wtm, PackedMove* list);

// Castling (only when legal), non-capturing moves, pawn pushes with rook, bishop and
// knight promotions, and capturing promotions to rook, bishop and knight. Pseudo-legal.
PackedMove* ListQuietMoves(SearchContext* ctx, int ply, int wtm, PackedMove* list);

// For a side in check: exactly its legal moves. An empty result means mate.
PackedMove* ListEvasionMoves(SearchContext* ctx, int ply, int wtm, PackedMove* list);

// 1 when the king of `side` would be attacked by an enemy slider after the men on
// `from` and `captured_square` leave and a man arrives on `to` (en-passant test).
int IsKingExposedAfterEnPassant(const BoardState* pos, int side, int from, int to, int captured_square);
