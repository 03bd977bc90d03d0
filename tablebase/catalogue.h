// The catalogue of endgame tables: one descriptor per material signature with three to
// six men. The fixed fields of entries 1-440 are generated data (catalogue_rows.inc);
// the file, decoder and cache fields are filled by registration and the block cache.
#pragma once

#include <cstdint>
#include <cstdio>

#include "tablebase/index/index.h"

struct BlockDecoder;  // a compressed part file's block index and code (tablebase decoder)
struct CacheSlot;     // one block of the block cache

// table_flags bits.
inline constexpr int kTbColourSymmetric = 1;  // both sides hold the same men; only side 0 is stored
inline constexpr int kTbWideEntries = 2;      // 16-bit entries, otherwise one signed byte
inline constexpr int kTbSplit = 4;            // each side is stored in several part files

inline constexpr int kTbCatalogueEntries = 441;  // entry 0 is a placeholder
inline constexpr int kTbMaxParts = 18;           // part files per side (the catalogue needs 17)
inline constexpr int kTbCacheBuckets = 32;       // bucket chains per table side

struct TableDescriptor {
  int32_t table_id;
  int32_t table_flags;
  TbIndexFunction index_fn[2];  // side 0: the first side to move; side 1: the second
  char signature[8];            // "k", the first side's men, "k", the second side's men
  int64_t stored_entries[2];
  char* part_path[2][kTbMaxParts] = {};             // owned; null when the part is not registered
  FILE* part_file[2][kTbMaxParts] = {};             // open while the block cache reads the part
  BlockDecoder* part_decoder[2][kTbMaxParts] = {};  // owned; null for a raw part
  CacheSlot** cache_buckets[2] = {};                // owned array of kTbCacheBuckets chain heads
};

// Entry i (1-440) is table i; entry 0 is the placeholder "kk".
extern TableDescriptor tb_catalogue[kTbCatalogueEntries];
