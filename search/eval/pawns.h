// Pawn structure and passed pawns: the pawn-hash record, the structure score with
// its cache, the passer terms and pawn races. All scores in White's view.
#pragma once

#include <cstdint>

// One pawn-hash entry, also the context's copy of the current structure's entry.
// File bytes hold file f in bit 0x80 >> f.
struct PawnCacheEntry {
  uint64_t pawn_key;        // pawn_hash_key of the structure; 0 in a cleared entry
  int16_t structure_score;  // White's view, after the pawn scoring scale factor
  uint8_t black_pawn_files;
  uint8_t black_kingside_shelter;   // shelter defects on files f-h
  uint8_t black_queenside_shelter;  // shelter defects on files a-c
  uint8_t black_passer_files;
  uint8_t black_candidate_files;
  uint8_t white_pawn_files;
  uint8_t white_kingside_shelter;
  uint8_t white_queenside_shelter;
  uint8_t white_passer_files;
  uint8_t white_candidate_files;
  uint8_t guarded_passer_flags;  // bit 0 White, bit 1 Black: a passer with a pawn beside or diagonally behind
  uint8_t distant_passer_flags;  // bit 0 White has an outside passer, bit 1 on both wings; bits 2, 3 Black
  uint8_t pawnless_files;
};
static_assert(sizeof(PawnCacheEntry) == 24);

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
