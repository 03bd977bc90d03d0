// The evaluation driver: scores the current position of the context for the side to
// move, in centipawns. Every term works in White's view; the sum is negated for Black.
// With a window the score lies outside of by more than lazy_margin, the piece terms
// are skipped and the bound itself is returned (the lazy exit). The margins live in
// core/game_state.h, since a new position resets them.
#pragma once

struct SearchContext;

// The static evaluation of the context's position at `ply` (its reversible-ply count
// is read there), `wtm` 1 for White to move. Returns beta or alpha itself when the
// lazy exit fires.
int ScorePosition(SearchContext* ctx, int ply, int wtm, int alpha, int beta);
