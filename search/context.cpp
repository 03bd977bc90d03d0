/*
 * Holds the search's shared flags and creates the one zeroed context; a repeated call keeps the
 * existing one.
 */
#include "search/context.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

SearchContext* search_context = nullptr;
VariationLine saved_line;

uint8_t searching_own_move = 0;
uint8_t ponder_search_active = 0;
uint8_t finding_ponder_move = 0;
uint8_t book_search_active = 0;
int32_t in_analysis = 0;
int32_t in_annotation = 0;
int32_t in_test_run = 0;
uint8_t stop_search_now = 0;
int32_t time_out_count = 0;

void AllocateSearchContext() {
  if (search_context != nullptr) return;
  // aligned_alloc wants a multiple of the alignment: 300 bytes would become 384.
  size_t size = (sizeof(SearchContext) + 127) / 128 * 128;
  void* block = std::aligned_alloc(128, size);
  if (block == nullptr) {
    std::fprintf(stderr, "ERROR, unable to allocate the search context\n");
    std::exit(1);
  }
  std::memset(block, 0, size);
  search_context = static_cast<SearchContext*>(block);
  // Zeroing leaves 0 here, a valid index, so the empty value is set apart.
  search_context->seen_keys_top = -1;
}
