// Registration of endgame table files and the material lookup.
//
// InitTablebases finds the files of every catalogue table side in a list of directories
// and records their names (the first directory holding a part wins), checks raw sizes and
// compressed headers against the catalogue, and enters each table's material in the
// material tree. A broken file, a failed seek or exhausted memory ends the process with a
// message beginning "*** " and status 1; a missing file only leaves its part unregistered.
#pragma once

#include <cstdint>

#include "tablebase/catalogue.h"

// Men counts of a position: White pawns, knights, bishops, rooks, queens, then Black's.
struct TbMenCounts {
  int32_t counts[10];
};

// A node of the material tree: one level per men count, in the order of TbMenCounts;
// the tree holds every combination of at most four men besides the kings.
struct MaterialTree {
  int32_t max_count;        // largest count at this level
  MaterialTree** children;  // levels before the last: max_count + 1 subtrees
  int32_t* table_ids;       // last level: +id, -id (colours reversed) or 0, by count
};

extern MaterialTree* tb_material_tree;      // built by the first InitTablebases; lives to exit
extern int64_t tb_compressed_files_opened;  // compressed part files opened by registration since start-up

// (Re)initialises table access from directories separated by "," or ";" (an empty
// element is the current directory); null registers nothing. Answers the men of the
// largest table registered (3 to 6), 0 for none.
int InitTablebases(const char* path_list);

// Registers the parts of one table side found in `directory`: true when part 0 is
// registered (now or from an earlier directory).
bool RegisterTbSide(const char* directory, int table, int side);

// Registers one part file: false when no form of its name opens.
bool RegisterTbPart(const char* directory, int table, int side, int part);

// Ends the process when a part's size (in entries) is neither a full part's nor the last part's.
void CheckTbPartSize(int table, int side, uint64_t size, const char* name);

// Counts one side's men of a signature up to the next "k": pawns, knights, bishops,
// rooks, queens into counts[0..4]; answers the position of that "k" (or of the end).
const char* ParseSideMaterial(int32_t* counts, const char* text);

// The table of the material: +id, -id when it is stored with the colours reversed, 0 none.
int FindTbByMaterial(const TbMenCounts& counts);

// Whether any part of the side is registered (side 0 for a colour-symmetric table).
bool IsTbSideAvailable(int table, int side);

inline TbIndexFunction GetTbIndexFunction(int table, int side) { return tb_catalogue[table].index_fn[side]; }

// Builds a subtree for `levels_below` further levels under a node of `max_count`.
MaterialTree* BuildMaterialTreeLevel(int max_count, int levels_below);
