/*
 * Checks the evaluation term table, in which one slot number indexes parallel arrays of names,
 * value pointers and kinds, and checks the defaults behind those pointers. The later tests cover
 * MirrorSquareTables and StoreEvaluationTerm, which keep Black's square tables as rank-flipped
 * copies of White's. The tables are global and outlive a test, so the knight table is saved and
 * put back, and slot 24 is set to 2 once its store has been checked.
 */
#include "search/eval/terms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(EvaluationTermTable, SlotsNamesAndKinds) {
  int headers = 0, terms = 0;
  for (int slot = 0; slot < kTermSlots; slot++) {
    // A null name marks an unused slot, which must not carry a value pointer either.
    if (eval_term_names[slot] == nullptr) {
      EXPECT_EQ(eval_term_value_ptrs[slot], nullptr) << slot;
      continue;
    }
    EXPECT_EQ(std::strlen(eval_term_names[slot]), 32u) << slot;
    // A name without a value pointer is a section header, and its 32-character name has to end in
    // a dash.
    if (eval_term_value_ptrs[slot] == nullptr) {
      headers++;
      EXPECT_EQ(eval_term_names[slot][31], '-') << slot;
    } else {
      terms++;
    }
  }
  EXPECT_EQ(headers, 9);
  EXPECT_EQ(terms, 86);

  struct Row {
    int slot;
    const char* name;
    // 0 for a header or a single value, n for an array of n values, -64 for a table stored by
    // square. Headers and single values share kind 0, so only the value pointer tells them apart.
    int kind;
    int first_value;
  };
  const Row rows[] = {
      {0, "piece values--------------------", 0, 0},       {1, "pawn value                      ", 0, 100},
      {12, "king safety asymmetry           ", 0, -20},    {14, "king safety tropism scale factor", 0, 100},
      {32, "pawn piece/square table         ", -64, 0},    {39, "doubled pawn [n]                ", 7, 0},
      {42, "outside passed pawn [matrl]     ", 128, 72},   {97, "king file tropism [distance]    ", 8, 5},
      {106, "king tropism [defects]          ", 128, -25}, {111, "king safety half-open file def  ", 4, 0},
      {114, "king safety tropism temper      ", 64, 16},   {120, "development scoring-------------", 0, 0},
      {127, "development castle bonus        ", 0, 20},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.slot);
    ASSERT_NE(eval_term_names[row.slot], nullptr);
    EXPECT_STREQ(eval_term_names[row.slot], row.name);
    EXPECT_EQ(eval_term_kinds[row.slot], row.kind);
    if (eval_term_value_ptrs[row.slot] != nullptr) {
      EXPECT_EQ(eval_term_value_ptrs[row.slot][0], row.first_value);
    }
  }
  // Slots sharing one name keep their own values.
  EXPECT_STREQ(eval_term_names[51], eval_term_names[96]);
  EXPECT_NE(eval_term_value_ptrs[51], eval_term_value_ptrs[96]);
  EXPECT_EQ(eval_term_value_ptrs[96][0], 4);
}

TEST(EvaluationTermTable, LongArrayAndSquareDefaults) {
  // Neighbouring indexes pin the point where the default changes: 24 at index 22, then 12 at 23.
  EXPECT_EQ(outside_passer[22], 24);
  EXPECT_EQ(outside_passer[23], 12);
  EXPECT_EQ(outside_passer[127], 12);
  EXPECT_EQ(pawn_majority[19], 12);
  EXPECT_EQ(pawn_majority[20], 10);
  EXPECT_EQ(king_tropism_by_defects[34], 170);
  EXPECT_EQ(king_tropism_by_defects[35], 180);
  EXPECT_EQ(king_safety_indirect_temper[23], 175);
  EXPECT_EQ(king_safety_indirect_temper[24], 180);
  EXPECT_EQ(king_safety_tropism_temper[3], 16);
  EXPECT_EQ(king_safety_tropism_temper[4], 17);
  EXPECT_EQ(king_safety_tropism_temper[33], 31);
  EXPECT_EQ(king_safety_tropism_temper[34], 32);
  // Stored by square, a1 = 0.
  EXPECT_EQ(knight_square_table[0], -8);    // a1
  EXPECT_EQ(knight_square_table[56], -32);  // a8
  EXPECT_EQ(pawn_square_table[11], -4);     // d2
  EXPECT_EQ(pawn_square_table[51], 12);     // d7
  EXPECT_EQ(king_defects_table[6], 0);      // g1
  EXPECT_EQ(queen_square_table[48], -15);   // a7
  // s ^ 7 flips the file and keeps the rank, so a1 (0) is compared with h1 (7).
  for (int s = 0; s < 64; s++) EXPECT_EQ(king_square_table_qside[s], king_square_table_kside[s ^ 7]) << s;
}

TEST(EvaluationTermTable, MirroredCopiesFollowWhite) {
  MirrorSquareTables();
  for (int s = 0; s < 64; s++) {
    EXPECT_EQ(black_pawn_square_table[s], pawn_square_table[s ^ 56]);
    EXPECT_EQ(black_king_square_table_qside[s], king_square_table_qside[s ^ 56]);
  }
  SquareTable saved = knight_square_table;
  // A setting comes in board order: a8..h8 first, a1..h1 last.
  std::vector<int32_t> values(64);
  for (int i = 0; i < 64; i++) values[i] = i + 1;
  // Value i lands on square i ^ 56: i = 56 holds 57 and goes to a1. No MirrorSquareTables call
  // follows, so the checks on Black's table require the store to refresh that copy itself.
  ASSERT_TRUE(StoreEvaluationTerm(52, values.data(), 64));
  EXPECT_EQ(knight_square_table[0], 57);         // a1: first value of the last line
  EXPECT_EQ(knight_square_table[63], 8);         // h8: eighth value
  EXPECT_EQ(black_knight_square_table[56], 57);  // Black on a8 scores White's a1
  EXPECT_EQ(black_knight_square_table[7], 8);    // Black on h1 scores White's h8
  // Changing one White value moves Black's mirror square only.
  SquareTable black_before = black_knight_square_table;
  knight_square_table[12] = 99;  // e2
  MirrorSquareTables();
  // 12 ^ 56 = 52, so White's e2 shows up on Black's e7 alone.
  for (int s = 0; s < 64; s++) EXPECT_EQ(black_knight_square_table[s], s == 52 ? 99 : black_before[s]) << s;
  // Assigning the table leaves Black's copy unchanged, so it has to be mirrored again.
  knight_square_table = saved;
  MirrorSquareTables();
}

TEST(EvaluationTermTable, StoreRefusesBadSettings) {
  const int32_t zero = 0, one = 150, two[2] = {1, 2};
  EXPECT_FALSE(StoreEvaluationTerm(1, &zero, 1));  // a pawn value of 0
  EXPECT_EQ(pawn_value, 100);
  // The count must match exactly: a single-value term refuses two values.
  EXPECT_FALSE(StoreEvaluationTerm(1, two, 2));
  EXPECT_FALSE(StoreEvaluationTerm(0, &one, 1));    // section header
  EXPECT_FALSE(StoreEvaluationTerm(7, &one, 1));    // empty slot
  EXPECT_FALSE(StoreEvaluationTerm(300, &one, 1));  // no such slot
  EXPECT_FALSE(StoreEvaluationTerm(39, two, 2));    // needs 7 values
  EXPECT_EQ(TermValueCount(39), 7);
  EXPECT_EQ(TermValueCount(32), 64);
  EXPECT_EQ(TermValueCount(0), 0);
  ASSERT_TRUE(StoreEvaluationTerm(24, &one, 1));
  EXPECT_EQ(pawn_duo, 150);
  const int32_t duo = 2;
  ASSERT_TRUE(StoreEvaluationTerm(24, &duo, 1));
}

}  // namespace
