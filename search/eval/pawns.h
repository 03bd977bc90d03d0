// Pawn structure and passed pawns: the structure score with its cache (the pawn-hash
// record, PawnCacheEntry, is in core/context.h), the passer terms and pawn races. All
// scores in White's view.
#pragma once

struct SearchContext;

// The pawn formation (White's view, after the pawn scoring scale factor), from the
// pawn hash table when it holds the structure; leaves the context's pawn_entry equal
// to the structure's entry.
int ScorePawnStructure(SearchContext* ctx);

// Passed pawns against the men on the board; pawn_entry must be current.
int ScorePassers(SearchContext* ctx);

// Pawn races when a side has no pieces; `wtm` is the side to move at the node. Moves
// the racing pawns in the occupancy sets while it works and puts them back.
int ScorePawnRaces(SearchContext* ctx, int wtm);
