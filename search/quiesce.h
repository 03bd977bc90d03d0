// The quiescence search: stand pat, then captures and queen promotions that pass the
// futility and static-exchange filters, best first. No legality test and no table
// probe: an illegal capture is refuted by the king capture one ply deeper.
#pragma once

struct SearchContext;

// Score of the node at `ply` for `wtm`.
int SearchCaptures(SearchContext* ctx, int alpha, int beta, int wtm, int ply);
