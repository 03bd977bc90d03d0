// The piece terms of the evaluation, run after the lazy exit: king square tables and
// trapped rooks, knights, bishops, rooks, queens, and the king tropism they add up to.
#pragma once

struct SearchContext;

// White's view. Reads the pawn entry and the evaluator scratch (endgame flag, king
// anchors and defect counts) as the earlier steps of the evaluation left them.
int ScorePieceTerms(SearchContext* ctx);
