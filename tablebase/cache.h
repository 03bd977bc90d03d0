// The block cache of the endgame tables and the value probe on top of it.
//
// Every table read goes through one process-wide cache of 8192-byte blocks held in the
// memory block that the "cache", "egtb" and "tbpath" commands hand over. A miss reads
// (raw part) or decodes (compressed part) one block into a free or the least recently
// used slot. A block that cannot be read, or a position past the bytes a slot holds,
// answers no value and forgets the part's registration until the next initialisation.
#pragma once

#include <cstdint>

#include "tablebase/decode.h"

// One cache slot. The memory block holds the slot records first, then the buffers; each
// slot is charged kTbCacheSlotCharge bytes, so a block of S bytes has S / 8260 slots.
struct CacheSlot {
  int32_t table;          // catalogue entry of the block
  int32_t side;           // table side (0 for a colour-symmetric table)
  uint32_t block;         // block number within the side, over all its part files
  int32_t valid_bytes;    // bytes of the block that were read; later positions are not there
  CacheSlot* lru_next;    // less recently used neighbour; also links the free list
  CacheSlot* lru_prev;    // more recently used neighbour
  CacheSlot* chain_next;  // neighbours in the side's bucket chain (block mod 32)
  CacheSlot* chain_prev;
  uint8_t* data;  // the slot's 8192-byte buffer
};

inline constexpr int kTbCacheSlotCharge = 8260;
static_assert(sizeof(CacheSlot) + kTbBlockBytes <= kTbCacheSlotCharge,
              "a slot and its buffer fit its charge");

inline constexpr int32_t kTbNoValue = 32767;  // the value probe's answer when the table gives none

extern void* tb_cache_memory;     // memory block of the cache, owned by the command that gave it
extern int tb_cache_slot_count;   // slots; 0: the cache is off and every probe answers no value
extern CacheSlot* tb_cache_free;  // first free slot
extern CacheSlot* tb_cache_mru;   // most recently used slot
extern CacheSlot* tb_cache_lru;   // least recently used slot

// Takes `size` bytes at `memory` as the cache: 1, or 0 when size is below 32 (the cache
// is then off). Closes every open part file first when the cache had slots.
int AttachTbCacheBuffer(void* memory, int64_t size);

// Empties the cache and closes every open part file; nothing while it has no slots.
void ResetTbBlockCache();

// Closes every open part file of every table.
void CloseTbPartFiles();

// The signed byte at `position` (0-8191) of block `block` of a table side, or
// kTbNoValue when the block cannot be read.
int ReadCachedTbByte(int table, int side, uint32_t block, int position);

// The value of entry `index` of a table side, from the side to move's point of view
// (0 draw, positive win, negative loss), or kTbNoValue.
int32_t ProbeTbValue(int table, int side, uint64_t index);
