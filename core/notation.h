// Move text in and out: short algebraic (SAN) and coordinate notation read against
// the legal moves of a position, and a move written in the shortest form that reads
// back to it (or the long form). Both sides work at the scratch ply 65, so the
// caller's position and ply states are left as they were.
#pragma once

#include "core/types.h"

struct SearchContext;

// The opponent's moves in the pondered position, saved when pondering began; the parsers
// read them with `use_ponder_list`.
extern PackedMove pondering_legal_moves[256];  // illegal ones 0
extern int pondering_legal_count;              // entries used in pondering_legal_moves

// The move that `text` names for `wtm` in the position at `ply`; 0 when the text is
// empty, illegal, ambiguous or unrecognisable (with a message at class 4095 unless
// `silent`). With `use_ponder_list` the candidates are the moves saved when pondering
// began instead of generated ones.
PackedMove ParseSanMove(SearchContext* ctx, const char* text, int ply, int wtm, int silent, int use_ponder_list);

// The same for coordinate notation ("e2e4", "e7e8q", "e7e8=Q").
PackedMove ParseCoordinateMove(SearchContext* ctx, const char* text, int ply, int wtm, int silent,
                               int use_ponder_list);

// Text of `move` for `wtm` in the position at `ply`, with "+" or "#"; "null" for 0.
// The text lives in a buffer of this routine until its next call.
const char* FormatMoveText(SearchContext* ctx, PackedMove move, int ply, int wtm);
