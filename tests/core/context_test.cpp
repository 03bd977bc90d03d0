/*
 * Checks that initialisation leaves a search context on a 128-byte boundary, with its node count
 * and sampled killer and history entries zero.
 */
#include "core/context.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/test_support.h"

TEST(SearchContext, AlignedAndEmpty) {
  EnsureEngineInitialised();
  ASSERT_NE(search_context, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(search_context) % 128, 0u);
  EXPECT_EQ(search_context->nodes, 0u);
  EXPECT_EQ(search_context->killer_pair[10][1], 0u);
  EXPECT_EQ(search_context->white_history[4095], 0);
}
