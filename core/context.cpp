/*
 * Creates the single search context, which later calls leave untouched.
 */
#include "core/context.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

SearchContext* search_context = nullptr;
VariationLine saved_line;

void AllocateSearchContext() {
  if (search_context != nullptr) return;
  // aligned_alloc expects a multiple of the alignment, so 300 bytes would become 384.
  size_t size = (sizeof(SearchContext) + 127) / 128 * 128;
  void* block = std::aligned_alloc(128, size);
  if (block == nullptr) {
    std::fprintf(stderr, "ERROR, unable to allocate the search context\n");
    std::exit(1);
  }
  std::memset(block, 0, size);
  search_context = static_cast<SearchContext*>(block);
  // Zero would claim one stored key.
  search_context->seen_keys_top = -1;
}
