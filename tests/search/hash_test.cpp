/*
 * Checks the transposition table from the packing of single words up to storing, probing,
 * replacing and wiping entries. The fixture's Store and Probe put a chosen key and move into the
 * shared search context and then call the real functions, so a test can aim at one bucket and read
 * its entries directly. A bucket has a depth-preferred entry 0 and two always-replace slots,
 * picked by one key bit. Results depend on hash_age as well as on depth, so it has to be set after
 * a wipe and before the first store.
 */
#include "search/hash.h"

#include <gtest/gtest.h>

#include "core/context.h"
#include "support/engine_fixture.h"
#include "support/test_support.h"

namespace {

// Works on the shared context with a chosen key; restores the key and table afterwards.
class HashTableTest : public EngineFixture {
 protected:
  // The wipe leaves hash_age at 0, an age the replacement rule treats specially, so it is raised
  // to 1 for ordinary stores.
  void SetUp() override {
    WipeHashTables();
    hash_age = 1;
  }
  void TearDown() override { WipeHashTables(); }
  // Stores with White to move at `key`; the move stored for a lower bound is move_at_ply.
  void Store(uint64_t key, int ply, int depth, int bound, int value, PackedMove move = 0, int threat = 0) {
    ctx->current_board.hash_key = key;
    // The move goes both into move_at_ply and into the line of this ply, so it is in place
    // whichever of the two a bound kind reads.
    ctx->move_at_ply[ply] = move;
    ctx->ply_lines[ply].pathl = move ? ply : 0;
    ctx->ply_lines[ply].moves[ply] = move;
    StoreTransTable(ctx, ply, depth, 1, bound, value, threat);
  }
  int Probe(uint64_t key, int ply, int depth, int* alpha, int* beta, int* threat) {
    ctx->current_board.hash_key = key;
    return ProbeTransTable(ctx, ply, depth, 1, alpha, beta, threat);
  }
  // Only the low 32 bits choose the bucket, so keys that differ just in their upper half collide.
  // The replacement test relies on this.
  TranspositionBucket& BucketOf(uint64_t key) { return tt_table[static_cast<uint32_t>(key) & tt_index_mask]; }

  SearchContext* ctx = search_context;
  ScopedValue<uint64_t> keep_key{search_context->current_board.hash_key};
};

const PackedMove kE2E4 = PackMove(E2, E4, kPawn);
const PackedMove kG1F3 = PackMove(G1, F3, kKnight);

TEST(HashPacking, FieldsRoundTrip) {
  struct Row {
    int depth, value, age, bound, danger;
    PackedMove move;
  };
  const Row rows[] = {
      {0, 0, 0, 0, 0, 0},
      {32000, -65536, 7, 3, 1, 0x1FFFFF},
      {32767, 65535, 1, 1, 0, PackMove(H7, H8, kPawn, kRook, kQueen)},
      {390, -32767, 5, 2, 1, PackMove(E1, G1, kKing)},
  };
  for (const Row& r : rows) {
    uint32_t score_word = PackScoreWord(r.depth, r.value);
    uint32_t move_word = PackMoveWord(r.age, r.bound, r.danger, r.move);
    EXPECT_EQ(EntryDepth(score_word), r.depth);
    EXPECT_EQ(EntryValue(score_word), r.value);
    EXPECT_EQ(EntryAge(move_word), r.age);
    EXPECT_EQ(EntryBound(move_word), r.bound);
    EXPECT_EQ(EntryMateDanger(move_word), r.danger);
    EXPECT_EQ(EntryMove(move_word), r.move);
    // The move takes bits 0-20, mate danger bit 26, the bound bits 27-28 and the age bits 29-31.
    EXPECT_EQ(move_word & 0x03E00000u, 0u);  // bits 21-25 stay clear
  }
  // Depth starts at bit 17, so depth 1 adds 131072. The value is stored with 65536 added, which
  // maps -65536..65535 onto 17 unsigned bits.
  EXPECT_EQ(PackScoreWord(1, 0), 131072u + 65536u);
}

TEST(HashPacking, KeepMaskClearsBoundAndValue) {
  EnsureEngineInitialised();
  // The move word is the upper half: 0xE7FFFFFF drops the two bound bits there, and 0xFFFE0000
  // drops the 17 value bits of the score word.
  EXPECT_EQ(tt_entry_keep_mask, 0xE7FFFFFFFFFE0000ull);
}

TEST_F(HashTableTest, EachResultKind) {
  const uint64_t key = 0x123456789ABCDEF0ull;
  struct Row {
    int bound, stored_depth, value, probe_depth, alpha, beta, result, alpha_after, beta_after;
  };
  const Row rows[] = {
      {kBoundLower, 300, 50, 300, -100, 40, kTableLowerCut, -100, 50},   // lower bound >= beta
      {kBoundLower, 300, 50, 360, -100, 40, kTableNothing, -100, 40},    // too shallow for depth 360
      {kBoundLower, 300, 30, 300, -100, 40, kTableNothing, -100, 40},    // below beta: no cut
      {kBoundUpper, 300, -50, 300, -40, 100, kTableUpperCut, -50, 100},  // upper bound <= alpha
      {kBoundExact, 300, 20, 300, -40, 100, kTableExact, 20, 100},
      {kBoundExact, kTbExactDepth, 7, 300, -40, 100, kTableExactTb, 7, 100},
  };
  for (const Row& r : rows) {
    // The rows share one key, so an entry left by the previous row would affect both the store and
    // the probe.
    WipeHashTables();
    hash_age = 1;
    Store(key, 3, r.stored_depth, r.bound, r.value, r.bound == kBoundLower ? kE2E4 : 0);
    int alpha = r.alpha, beta = r.beta, threat = 0;
    int result = Probe(key, 3, r.probe_depth, &alpha, &beta, &threat);
    EXPECT_EQ(result, r.result) << "bound " << r.bound << " depth " << r.stored_depth;
    EXPECT_EQ(alpha, r.alpha_after);
    EXPECT_EQ(beta, r.beta_after);
    // The stored move comes back even when the entry is too shallow or its bound does not cut,
    // since it still helps move ordering.
    EXPECT_EQ(ctx->table_move[3], r.bound == kBoundLower ? kE2E4 : 0u);
  }
}

TEST_F(HashTableTest, UpperBoundPredictsFailingNullMove) {
  const uint64_t key = 0x0F0F0F0F12345678ull;
  // Depth 240 is below both probe depths, so this entry cannot cut and only the null-move hint is
  // tested.
  Store(key, 2, 240, kBoundUpper, -10);
  int alpha = -200, beta = 50, threat = 0;
  // Start position: more than 8 piece units, depth 420 > 360, so R = 240: 420 - 240 <= 240.
  EXPECT_EQ(Probe(key, 2, 420, &alpha, &beta, &threat), kTableAvoidNull);
  alpha = -200, beta = -10;  // value not below beta
  EXPECT_EQ(Probe(key, 2, 420, &alpha, &beta, &threat), kTableNothing);
  alpha = -200, beta = 50;  // 540 - 240 > 240: too shallow to predict it
  EXPECT_EQ(Probe(key, 2, 540, &alpha, &beta, &threat), kTableNothing);
}

TEST_F(HashTableTest, MateScoresAreRebasedToThePly) {
  const uint64_t key = 0x1111222233334444ull;
  Store(key, 5, 600, kBoundExact, 32760);
  // Stored at ply 5, the mate score becomes relative to the node: 32760 + 5 - 1 = 32764. Probing
  // at ply 3 turns it back: 32764 - 3 + 1 = 32762. Negative scores move the other way.
  EXPECT_EQ(EntryValue(BucketOf(key).entry[0].score_word), 32764);
  int alpha = -32769, beta = 32769, threat = 0;
  EXPECT_EQ(Probe(key, 3, 60, &alpha, &beta, &threat), kTableExact);
  EXPECT_EQ(alpha, 32762);

  Store(key, 5, 600, kBoundExact, -32760);
  EXPECT_EQ(EntryValue(BucketOf(key).entry[0].score_word), -32764);
  alpha = -32769, beta = 32769;
  EXPECT_EQ(Probe(key, 3, 60, &alpha, &beta, &threat), kTableExact);
  EXPECT_EQ(alpha, -32762);
}

TEST_F(HashTableTest, DepthPreferredAndAlwaysReplaceSlots) {
  // Three keys of one bucket: a and b share the low half's bucket bit, c has the other.
  const uint64_t a = 0xAAAA000000000005ull;
  const uint64_t b = 0xBBBB000000000005ull;
  const uint64_t c = 0xCCCC000000000005ull | (uint64_t{1} << tt_bucket_bits);
  // c's extra bit lies just above the index bits, so it changes the always-replace slot but not
  // the bucket.
  ASSERT_EQ(&BucketOf(a), &BucketOf(c));
  TranspositionBucket& bucket = BucketOf(a);
  const int a_slot = 1, c_slot = 2;

  Store(a, 1, 600, kBoundExact, 11, kE2E4);
  Store(b, 1, 300, kBoundExact, 22, kG1F3);  // shallower: into b's always-replace slot
  EXPECT_EQ(EntryValue(bucket.entry[0].score_word), 11);
  EXPECT_EQ(EntryValue(bucket.entry[a_slot].score_word), 22);

  Store(c, 1, 660, kBoundExact, 33);  // deeper: takes entry 0, the old entry 0 moves to a's slot
  EXPECT_EQ(EntryValue(bucket.entry[0].score_word), 33);
  EXPECT_EQ(EntryValue(bucket.entry[a_slot].score_word), 11);
  int alpha = -32769, beta = 32769, threat = 0;
  EXPECT_EQ(Probe(a, 1, 600, &alpha, &beta, &threat), kTableExact);
  EXPECT_EQ(alpha, 11);
  EXPECT_EQ(ctx->table_move[1], kE2E4);
  // a and b share slot 1, so moving a there overwrote b's only entry.
  EXPECT_EQ(Probe(b, 1, 60, &alpha, &beta, &threat), kTableNothing);  // b was pushed out

  // An entry 0 of an older search is replaced by any depth.
  hash_age = 2;
  Store(b, 1, 0, kBoundUpper, 44);
  EXPECT_EQ(EntryValue(bucket.entry[0].score_word), 44);
  EXPECT_EQ(EntryValue(bucket.entry[c_slot].score_word), 33);  // c moved into its own slot
  // A seeded entry (age 0) is replaced only by an equal or deeper search.
  bucket.entry[0].move_word &= 0x1FFFFFFF;
  uint64_t key0 = b;
  // The lock is the key's upper half XORed with the move word. Clearing the age bits changes that
  // word, so without a new lock the entry would no longer belong to b.
  bucket.entry[0].lock_hi = static_cast<uint32_t>(key0 >> 32) ^ bucket.entry[0].move_word;
  Store(a, 1, 600, kBoundExact, 55);
  EXPECT_EQ(EntryValue(bucket.entry[0].score_word), 55);
}

TEST_F(HashTableTest, ChangedDataWordNeverMatches) {
  const uint64_t key = 0x5555666677778888ull;
  Store(key, 1, 300, kBoundExact, 10, kE2E4);
  // Bit 18 is the second depth bit, so 300 becomes 302. That is still deep enough for the probe at
  // 60, so only the lock can reject the entry.
  BucketOf(key).entry[0].score_word ^= 0x40000;  // depth changed alone
  int alpha = -32769, beta = 32769, threat = 0;
  EXPECT_EQ(Probe(key, 1, 60, &alpha, &beta, &threat), kTableNothing);
  EXPECT_EQ(ctx->table_move[1], 0u);
}

TEST_F(HashTableTest, InvalidateKeepsMovesButNeverCuts) {
  const uint64_t key = 0x9999AAAABBBBCCCCull;
  Store(key, 2, 600, kBoundLower, 500, kG1F3, 1);
  InvalidateHashTables(0);
  // With beta this low, a surviving lower bound of 500 would cut at once.
  int alpha = -32769, beta = -32769, threat = 0;
  EXPECT_EQ(Probe(key, 2, 60, &alpha, &beta, &threat), kTableNothing);
  EXPECT_EQ(ctx->table_move[2], kG1F3);
  EXPECT_EQ(threat, 1);
  const TranspositionEntry& e = BucketOf(key).entry[0];
  EXPECT_EQ(EntryDepth(e.score_word), 600);
  EXPECT_EQ(EntryAge(e.move_word), 1);
  // The value is reset to 0 with its offset; a field of zero bits would read as -65536.
  EXPECT_EQ(EntryValue(e.score_word), 0);
  EXPECT_EQ(EntryBound(e.move_word), kBoundMoveOnly);
}

TEST_F(HashTableTest, WipeLeavesStaleEntriesAndClearsPawns) {
  const uint64_t key = 0x0123012301230123ull;
  Store(key, 1, 600, kBoundExact, 10);
  pawn_tt_table[5].pawn_key = 77;
  pawn_tt_table[5].white_passer_files = 0x80;
  pawn_tt_table[5].white_pawn_files = 0x81;
  WipeHashTables();
  EXPECT_EQ(hash_age, 0);
  for (const TranspositionEntry& e : BucketOf(key).entry) {
    EXPECT_EQ(e.score_word, 0u);
    // Age 7 differs from the hash_age of 1 set below, so even a depth 0 store may take entry 0.
    EXPECT_EQ(e.move_word, 7u << 29);
  }
  EXPECT_EQ(pawn_tt_table[5].pawn_key, 0u);
  EXPECT_EQ(pawn_tt_table[5].white_passer_files, 0);
  EXPECT_EQ(pawn_tt_table[5].white_pawn_files, 0x81);  // file bytes are left
  hash_age = 1;
  Store(key, 1, 0, kBoundUpper, 3);  // the wiped entry 0 is stale for the first search
  EXPECT_EQ(EntryValue(BucketOf(key).entry[0].score_word), 3);
}

TEST_F(HashTableTest, PvMoveStore) {
  const uint64_t key = 0x7777000011112222ull;
  ctx->current_board.hash_key = key;
  ctx->ply_lines[4].moves[4] = kE2E4;
  StorePvMoveInTransTable(ctx, 4, 1);  // no entry: a move-only entry in the always-replace slot
  int alpha = -32769, beta = 32769, threat = 0;
  EXPECT_EQ(Probe(key, 4, 0, &alpha, &beta, &threat), kTableNothing);
  EXPECT_EQ(ctx->table_move[4], kE2E4);

  Store(key, 4, 600, kBoundExact, 42, kG1F3);  // entry 0 with another move
  ctx->current_board.hash_key = key;
  ctx->ply_lines[4].moves[4] = kE2E4;
  // Only the move of the matching entry is replaced; its depth, bound and value of 42 must
  // survive.
  StorePvMoveInTransTable(ctx, 4, 1);
  EXPECT_EQ(Probe(key, 4, 600, &alpha, &beta, &threat), kTableExact);
  EXPECT_EQ(alpha, 42);
  EXPECT_EQ(ctx->table_move[4], kE2E4);
}

TEST_F(HashTableTest, BlackToMoveUsesTheComplementKey) {
  const uint64_t key = 0x3333444455556666ull;
  ctx->current_board.hash_key = key;
  StoreTransTable(ctx, 1, 300, 0, kBoundUpper, -5, 0);
  int alpha = -32769, beta = 32769, threat = 0;
  // The board key is unchanged between the probes; the side argument alone makes White miss
  // Black's entry.
  EXPECT_EQ(ProbeTransTable(ctx, 1, 300, 1, &alpha, &beta, &threat), kTableNothing);
  EXPECT_EQ(ProbeTransTable(ctx, 1, 300, 0, &alpha, &beta, &threat), kTableAvoidNull);  // -5 > alpha: no cut
  alpha = 0;
  EXPECT_EQ(ProbeTransTable(ctx, 1, 300, 0, &alpha, &beta, &threat), kTableUpperCut);
}

TEST_F(HashTableTest, NegativeDepthIsStoredAsZero) {
  const uint64_t key = 0x4444000044440000ull;
  Store(key, 6, -45, kBoundExact, 9);
  // The depth field has 15 unsigned bits, where -45 would read as 32723 and outrank real searches.
  EXPECT_EQ(EntryDepth(BucketOf(key).entry[0].score_word), 0);
  EXPECT_EQ(EntryValue(BucketOf(key).entry[0].score_word), 9);
}

TEST_F(HashTableTest, AbsentTableIsNeverTouched) {
  TranspositionBucket* table = tt_table;
  tt_table = nullptr;
  const uint64_t key = 0x1010101010101010ull;
  ctx->table_move[2] = kE2E4;
  Store(key, 2, 300, kBoundExact, 1);
  int alpha = -32769, beta = 32769, threat = 0;
  EXPECT_EQ(Probe(key, 2, 300, &alpha, &beta, &threat), kTableNothing);
  // Even without a table the probe clears table_move, or a stale move would be tried first.
  EXPECT_EQ(ctx->table_move[2], 0u);
  StorePvMoveInTransTable(ctx, 2, 1);
  WipeHashTables();
  InvalidateHashTables(1);
  // The checks above use EXPECT, which does not return on failure, so the pointer is put back for
  // later tests.
  tt_table = table;
}

}  // namespace
