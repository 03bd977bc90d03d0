// The transposition table (48-byte buckets of three entries: one depth-preferred,
// two always-replace) and the pawn hash table: allocation, probe, store, wipe and
// invalidation. An entry is locked by the key XOR its data words, so it never matches
// after one of its data words alone was changed. With a table that is not allocated,
// probe and store do nothing.
#pragma once

#include <cstdint>

#include "core/context.h"  // PawnCacheEntry
#include "core/types.h"

struct SearchContext;

// score_word: bits 0-16 value + 65536, bits 17-31 stored depth (32000: exact tablebase value).
// move_word: bits 0-20 best move, 26 mate danger, 27-28 bound kind (below), 29-31 age
// (0: seeded from the position-learning file).
struct TranspositionEntry {
  uint32_t score_word;
  uint32_t move_word;
  uint32_t lock_lo;  // low half of the key XOR score_word
  uint32_t lock_hi;  // high half of the key XOR move_word
};

struct TranspositionBucket {
  TranspositionEntry entry[3];  // 0 depth-preferred; 1 + (key bit tt_bucket_bits) always-replace
};
static_assert(sizeof(TranspositionEntry) == 16);
static_assert(sizeof(TranspositionBucket) == 48);

inline constexpr int kTbExactDepth = 32000;  // stored depth of an exact tablebase value

// Bound kinds of an entry's value.
inline constexpr int kBoundMoveOnly = 0;  // no value, only the move
inline constexpr int kBoundLower = 1;     // the value failed high: at least this
inline constexpr int kBoundUpper = 2;     // every move failed low: at most this
inline constexpr int kBoundExact = 3;

// Field packing of an entry.
inline constexpr uint32_t PackScoreWord(int depth, int value) {
  return static_cast<uint32_t>(depth) * 131072u + static_cast<uint32_t>(value + 65536);
}
inline constexpr int EntryValue(uint32_t score_word) { return static_cast<int>(score_word & 0x1FFFF) - 65536; }
inline constexpr int EntryDepth(uint32_t score_word) { return static_cast<int>(score_word >> 17); }
inline constexpr uint32_t PackMoveWord(int age, int bound, int mate_danger, PackedMove move) {
  return (static_cast<uint32_t>(age) << 29) | (static_cast<uint32_t>(bound) << 27) |
         (static_cast<uint32_t>(mate_danger & 1) << 26) | (move & 0x1FFFFF);
}
inline constexpr PackedMove EntryMove(uint32_t move_word) { return move_word & 0x1FFFFF; }
inline constexpr int EntryMateDanger(uint32_t move_word) { return (move_word >> 26) & 1; }
inline constexpr int EntryBound(uint32_t move_word) { return (move_word >> 27) & 3; }
inline constexpr int EntryAge(uint32_t move_word) { return static_cast<int>(move_word >> 29); }

extern TranspositionBucket* tt_table;  // the table on a 16-byte boundary; null when not allocated
extern int32_t tt_bucket_count;        // buckets, a power of two (default 65536); "hash" changes it
extern int32_t tt_bucket_bits;         // log2 of the bucket count (default 16)
extern uint32_t tt_index_mask;         // bucket count - 1
extern PawnCacheEntry* pawn_tt_table;  // the pawn table on a 16-byte boundary; null when not allocated
extern int32_t pawn_tt_entry_count;    // pawn entries, a power of two (default 32768); "hashp" changes it
extern int32_t pawn_tt_entry_bits;     // log2 of the pawn entry count (default 15)
extern uint32_t pawn_tt_index_mask;    // pawn entry count - 1
extern uint8_t hash_age;               // age of new entries, 1..7; advanced before each search; 0 after a wipe

// Start-up allocation of both tables at their current sizes, then a wipe. A failed
// allocation is reported, leaves both tables empty (counts, bits and pointers 0) and
// the program goes on.
void AllocateHashTables();
// Reallocate one table with 2^bits entries (buckets); false when the memory could not
// be had (the table is then empty). Neither wipes nor prints.
bool AllocateTransTable(int bits);
bool AllocatePawnTable(int bits);

// The table key of the position: hash_key for White to move, its complement for Black.
inline uint64_t TableKey(uint64_t hash_key, int wtm) { return wtm ? hash_key : ~hash_key; }

// Probe results.
inline constexpr int kTableNothing = 0;
inline constexpr int kTableLowerCut = 1;   // lower bound >= beta (beta set to the value)
inline constexpr int kTableUpperCut = 2;   // upper bound <= alpha (alpha set to the value)
inline constexpr int kTableExact = 3;      // alpha set to the value
inline constexpr int kTableAvoidNull = 4;  // a null move here would fail
inline constexpr int kTableExactTb = 5;    // exact tablebase value (alpha set)

// Looks the position of `ply` up; sets table_move[ply] to the stored move or 0.
int ProbeTransTable(SearchContext* ctx, int ply, int depth, int wtm, int* alpha, int* beta, int* threat);
// Stores the node's value with its bound kind: an exact value keeps the line's move, a
// lower bound the move at the ply, an upper bound none.
void StoreTransTable(SearchContext* ctx, int ply, int depth, int wtm, int bound, int value, int threat);
// Puts move `ply` of ply_lines[ply] into the position's entry.
void StorePvMoveInTransTable(SearchContext* ctx, int ply, int wtm);

// Empties both tables; hash_age becomes 0.
void WipeHashTables();
// Every entry becomes move-only (depth, age, mate danger and move kept); with
// `also_pawn` the pawn table is cleared too; the context's cached pawn entry is
// invalidated in every case.
void InvalidateHashTables(int also_pawn);
