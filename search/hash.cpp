/*
 * Caches search results and pawn evaluations by position key. The low key bits choose a bucket; a
 * store puts the deeper or newer result in its first entry and sends the other to one of two
 * always-replace entries, and a probe reads them in the same order. Data words are tied to the key
 * by XOR, so code that changes a word must first have the key and then lock the entry again. A
 * newly allocated transposition table holds indeterminate data until WipeHashTables has run.
 */
#include "search/hash.h"

#include <cstdlib>
#include <cstring>

#include "core/board.h"
#include "core/context.h"
#include "core/printer.h"
#include "search/search.h"

TranspositionBucket* tt_table = nullptr;
int32_t tt_bucket_count = 65536;
// Before the first allocation this is a requested size, which AllocateHashTables reads while
// tt_table is still null.
int32_t tt_bucket_bits = 16;
uint32_t tt_index_mask = 65535;
PawnCacheEntry* pawn_tt_table = nullptr;
int32_t pawn_tt_entry_count = 32768;
int32_t pawn_tt_entry_bits = 15;
uint32_t pawn_tt_index_mask = 32767;
uint8_t hash_age = 0;

namespace {

void* tt_block = nullptr;    // raw blocks, kept for freeing
void* pawn_block = nullptr;

// One table's memory: the raw block, the table on a 16-byte boundary inside it, and its
// size as a count of entries, its log2 and the index mask.
template <typename T>
struct TableMemory {
  // References to the globals, so one template can update either table's variables in place.
  void*& block;
  T*& table;
  int32_t& count;
  int32_t& bits;
  uint32_t& mask;
};

TableMemory<TranspositionBucket> TransTableMemory() {
  return {tt_block, tt_table, tt_bucket_count, tt_bucket_bits, tt_index_mask};
}
TableMemory<PawnCacheEntry> PawnTableMemory() {
  return {pawn_block, pawn_tt_table, pawn_tt_entry_count, pawn_tt_entry_bits, pawn_tt_index_mask};
}

// Frees the table; it is then empty, with counts, bits and pointers 0.
template <typename T>
void ReleaseTable(const TableMemory<T>& m) {
  std::free(m.block);
  m.block = nullptr;
  m.table = nullptr;
  m.count = 0;
  m.bits = 0;
  m.mask = 0;
}

// Reallocates the table with 2^bits entries, zero-filled when `zero_fill`; false (the
// table empty) when the memory could not be had.
template <typename T>
bool AllocateTable(const TableMemory<T>& m, int bits, bool zero_fill) {
  // The old block goes first, so both never need to fit in memory together. `bits` is a copy and
  // survives the zeroing of m.bits.
  ReleaseTable(m);
  // 2^30 is the largest power of two that fits the int32_t count. A refused size still leaves the
  // table empty, as the old one is already released.
  if (bits < 0 || bits > 30) return false;
  size_t count = size_t{1} << bits;
  // Rounding up to a 16-byte boundary skips at most 15 bytes: an address ending in 0x8 moves up by
  // 8.
  m.block = std::malloc(count * sizeof(T) + 15);
  if (m.block == nullptr) return false;
  uintptr_t address = (reinterpret_cast<uintptr_t>(m.block) + 15) & ~static_cast<uintptr_t>(15);
  m.table = reinterpret_cast<T*>(address);
  if (zero_fill) std::memset(static_cast<void*>(m.table), 0, count * sizeof(T));
  m.count = static_cast<int32_t>(count);
  m.bits = bits;
  m.mask = static_cast<uint32_t>(count - 1);
  return true;
}

// Call this after both data words have their final values; a later change to either one makes
// EntryMatches fail.
inline void LockEntry(TranspositionEntry* e, uint64_t key) {
  e->lock_lo = static_cast<uint32_t>(key) ^ e->score_word;
  e->lock_hi = static_cast<uint32_t>(key >> 32) ^ e->move_word;
}

inline bool EntryMatches(const TranspositionEntry* e, uint64_t key) {
  return (e->lock_lo ^ e->score_word) == static_cast<uint32_t>(key) &&
         (e->lock_hi ^ e->move_word) == static_cast<uint32_t>(key >> 32);
}

// Uses the key bit just above the bucket index: with 16 index bits (0 to 15), bit 16 picks entry 1
// or 2.
inline TranspositionEntry* AlwaysReplaceEntry(TranspositionBucket* bucket, uint32_t key_lo) {
  return &bucket->entry[1 + ((key_lo >> tt_bucket_bits) & 1)];
}

// Mate scores are kept relative to the node that stored them.
inline int MateToStored(int value, int ply) {
  // A mate score V stored at ply 5 becomes V + 4; read back at ply 3 it is V + 2, higher because
  // the mate is then two plies nearer the root. Negative mate scores mirror this.
  if (value > kMateThreshold) return value + ply - 1;
  if (value < -kMateThreshold) return value + 1 - ply;
  return value;
}
inline int MateFromStored(int value, int ply) {
  if (value > kMateThreshold) return value + 1 - ply;
  if (value < -kMateThreshold) return value + ply - 1;
  return value;
}

// Cut rules shared by both entries of a probe; answers a result or -1 to go on.
inline int ApplyEntry(const TranspositionEntry* e, int ply, int depth, int reduction, int* alpha, int* beta,
                      int* result) {
  int value = EntryValue(e->score_word);
  int stored_depth = EntryDepth(e->score_word);
  int bound = EntryBound(e->move_word);
  // This comes before the depth test because an entry too shallow for a cut can still give the
  // hint: at depth 500 with reduction 200, a stored depth of 300 is enough. The hint survives in
  // `result` while the probe goes on, and a real cut takes precedence over it.
  if ((bound == kBoundUpper || bound == kBoundExact) && depth - reduction <= stored_depth && value < *beta)
    *result = kTableAvoidNull;
  if (depth > stored_depth) return -1;
  value = MateFromStored(value, ply);
  switch (bound) {
    case kBoundLower:
      if (value >= *beta) {
        *beta = value;
        return kTableLowerCut;
      }
      break;
    case kBoundUpper:
      if (value <= *alpha) {
        *alpha = value;
        return kTableUpperCut;
      }
      break;
    case kBoundExact:
      *alpha = value;
      return stored_depth == kTbExactDepth ? kTableExactTb : kTableExact;
    // Move-only entries carry no usable value, so they never cut.
    default:
      break;
  }
  return -1;
}

void ClearPawnEntry(PawnCacheEntry* p) {
  // The pawn-file bytes and pawnless_files are left as they are.
  p->pawn_key = 0;
  p->structure_score = 0;
  p->black_kingside_shelter = p->black_queenside_shelter = 0;
  p->white_kingside_shelter = p->white_queenside_shelter = 0;
  p->black_passer_files = p->black_candidate_files = 0;
  p->white_passer_files = p->white_candidate_files = 0;
  p->guarded_passer_flags = 0;
  p->distant_passer_flags = 0;
}

void ClearPawnTable() {
  if (pawn_tt_table == nullptr) return;
  for (int32_t i = 0; i < pawn_tt_entry_count; i++) ClearPawnEntry(&pawn_tt_table[i]);
}

}  // namespace

// Contents stay indeterminate here; run WipeHashTables before probing or storing.
bool AllocateTransTable(int bits) { return AllocateTable(TransTableMemory(), bits, false); }

// The zero fill gives defined contents to the bytes that ClearPawnEntry leaves alone.
bool AllocatePawnTable(int bits) { return AllocateTable(PawnTableMemory(), bits, true); }

void AllocateHashTables() {
  int tt_bits = tt_bucket_bits;
  int pawn_bits = pawn_tt_entry_bits;
  if (!AllocateTransTable(tt_bits) || !AllocatePawnTable(pawn_bits)) {
    PrintForClass(kShowGeneral, "malloc() failed, not enough memory.\n");
    // One failure empties both tables, even if the other allocation succeeded. The wipe below then
    // skips the null tables and only resets hash_age.
    ReleaseTable(TransTableMemory());
    ReleaseTable(PawnTableMemory());
  }
  WipeHashTables();
}

// Tries the depth-preferred entry, then the always-replace entry for this key. *alpha and *beta
// change only when a cut or exact result is returned, and *threat is written only on a match, so
// the caller must give it a starting value.
int ProbeTransTable(SearchContext* ctx, int ply, int depth, int wtm, int* alpha, int* beta, int* threat) {
  ctx->table_move[ply] = 0;
  int result = kTableNothing;
  if (tt_table == nullptr) return result;
  const BoardState& b = ctx->current_board;
  int pieces = wtm ? b.white_pieces : b.black_pieces;
  int reduction = depth > 360 && pieces > 8 ? null_reduction_max : null_reduction_min;
  uint64_t key = TableKey(b.hash_key, wtm);
  uint32_t key_lo = static_cast<uint32_t>(key);
  TranspositionBucket* bucket = &tt_table[key_lo & tt_index_mask];

  const TranspositionEntry* e = &bucket->entry[0];
  if (EntryMatches(e, key)) {
    ctx->table_move[ply] = EntryMove(e->move_word);
    *threat = EntryMateDanger(e->move_word);
    int cut = ApplyEntry(e, ply, depth, reduction, alpha, beta, &result);
    if (cut >= 0) return cut;
  }
  e = AlwaysReplaceEntry(bucket, key_lo);
  if (!EntryMatches(e, key)) return result;
  // The depth-preferred entry's move wins; this one fills in when that entry did not match or held
  // no move.
  if (ctx->table_move[ply] == 0) ctx->table_move[ply] = EntryMove(e->move_word);
  *threat = EntryMateDanger(e->move_word);
  int cut = ApplyEntry(e, ply, depth, reduction, alpha, beta, &result);
  return cut >= 0 ? cut : result;
}

void StoreTransTable(SearchContext* ctx, int ply, int depth, int wtm, int bound, int value, int threat) {
  if (tt_table == nullptr) return;
  PackedMove move = 0;
  if (bound == kBoundExact) {
    const VariationLine& line = ctx->ply_lines[ply];
    // A line that ends before this ply has no move here, so 0 is stored.
    if (line.pathl >= ply) move = line.moves[ply];
  } else if (bound == kBoundLower) {
    move = ctx->move_at_ply[ply];
  }
  // A depth below one ply (check chains) is stored as 0; the field holds 15 bits.
  if (depth < 0) depth = 0;
  if (depth > 32767) depth = 32767;
  TranspositionEntry fresh;
  fresh.move_word = PackMoveWord(hash_age, bound, threat, move);
  fresh.score_word = PackScoreWord(depth, MateToStored(value, ply));
  uint64_t key = TableKey(ctx->current_board.hash_key, wtm);
  uint32_t key_lo = static_cast<uint32_t>(key);
  LockEntry(&fresh, key);
  TranspositionBucket* bucket = &tt_table[key_lo & tt_index_mask];
  TranspositionEntry* first = &bucket->entry[0];
  int first_age = EntryAge(first->move_word);
  // Age 0 never counts as stale, so seeded entries give way only to a result of at least their
  // depth.
  bool stale = first_age != 0 && first_age != hash_age;
  // With 300 stored at the current age, a new depth of 240 goes to the always-replace entry, while
  // 300 or more takes the first. A stale entry yields at any depth.
  if (!stale && depth < EntryDepth(first->score_word)) {
    *AlwaysReplaceEntry(bucket, key_lo) = fresh;
    return;
  }
  // The locks cover data as well as key, so an older result for the same position with other data
  // is also moved down rather than lost.
  if (first->lock_lo != fresh.lock_lo || first->lock_hi != fresh.lock_hi) {
    // The displaced entry must go where a probe for its own key will look, so the low half of that
    // key is recovered from its lock.
    uint32_t old_key_lo = first->lock_lo ^ first->score_word;
    *AlwaysReplaceEntry(bucket, old_key_lo) = *first;
  }
  *first = fresh;
}

void StorePvMoveInTransTable(SearchContext* ctx, int ply, int wtm) {
  if (tt_table == nullptr) return;
  PackedMove move = ctx->ply_lines[ply].moves[ply] & 0x1FFFFF;
  uint64_t key = TableKey(ctx->current_board.hash_key, wtm);
  uint32_t key_lo = static_cast<uint32_t>(key);
  TranspositionBucket* bucket = &tt_table[key_lo & tt_index_mask];
  TranspositionEntry* e = &bucket->entry[0];
  // A seeded entry (age 0) in the first place is left untouched; the move then goes to the
  // always-replace entry.
  if (!(EntryMatches(e, key) && EntryAge(e->move_word) != 0)) {
    e = AlwaysReplaceEntry(bucket, key_lo);
    if (!EntryMatches(e, key)) {
      // 65536 encodes depth 0 and value 0.
      e->score_word = 65536;
      e->move_word = PackMoveWord(hash_age, kBoundMoveOnly, 0, move);
      LockEntry(e, key);
      return;
    }
  }
  // Only the 21 move bits change, so a matching entry keeps its score, bound and age. The lock
  // covers move_word and has to be redone.
  e->move_word = (e->move_word & ~0x1FFFFFu) | move;
  LockEntry(e, key);
}

void WipeHashTables() {
  if (tt_table != nullptr) {
    for (int32_t i = 0; i < tt_bucket_count; i++) {
      for (TranspositionEntry& e : tt_table[i].entry) {
        e.score_word = 0;
        // Age 7 differs from the 0 set below and from the 1 of the next search, so blank entries
        // count as stale and are replaced at any depth.
        e.move_word = PackMoveWord(7, kBoundMoveOnly, 0, 0);
        e.lock_lo = 0;
        e.lock_hi = 0;
      }
    }
  }
  ClearPawnTable();
  hash_age = 0;
}

void InvalidateHashTables(int also_pawn) {
  if (tt_table != nullptr) {
    uint32_t keep_lo = static_cast<uint32_t>(tt_entry_keep_mask);
    uint32_t keep_hi = static_cast<uint32_t>(tt_entry_keep_mask >> 32);
    for (int32_t i = 0; i < tt_bucket_count; i++) {
      for (TranspositionEntry& e : tt_table[i].entry) {
        // The key must be recovered before the words change, since the entry is locked again with
        // it afterwards.
        uint64_t key = (static_cast<uint64_t>(e.lock_hi ^ e.move_word) << 32) | (e.lock_lo ^ e.score_word);
        e.score_word = (e.score_word & keep_lo) | 65536;
        e.move_word &= keep_hi;
        LockEntry(&e, key);
      }
    }
  }
  if (also_pawn) ClearPawnTable();
  // The context holds its own copy of a pawn entry, which clearing the table would not reach.
  if (search_context != nullptr) search_context->pawn_entry.pawn_key = 0;
}
