// Fixed square sets of the pawn structure read by move generation, ApplyMove and the
// evaluation, built once at start-up after the square masks.
#pragma once

#include "core/types.h"

extern Bitboard not_file_a;                  // every square off file a
extern Bitboard not_file_h;                  // every square off file h
extern Bitboard en_passant_neighbours[64];   // ranks 4 and 5: the squares directly beside

// Fills the pawn-structure masks; runs at start-up after BuildAttackTables.
void BuildPawnStructureMasks();
