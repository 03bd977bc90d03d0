// Table sizes, tablebase access, paths and log files: "hash", "hashp", "adaptive",
// "cache", "egtb", the path commands "bookpath", "perspath", "logpath" and "tbpath",
// and "log".
#pragma once

#include <cstdint>

#include "core/context.h"

extern int tb_cache_bytes;          // size of the tablebase block cache in bytes (default 1048576); "cache"
extern void* tb_cache_buffer;       // the cache's memory block, or null; "cache", "egtb", "tbpath"
extern int tablebases_initialised;  // 1 once "egtb" or "tbpath" found tables and gave the cache its memory

// Adaptive table sizing ("adaptive"): with a speed set, "level" sizes both hash tables
// from the time per move within these bounds (bytes).
extern int adaptive_nps;                // nodes per second; 0 no adaptive sizing
extern int64_t adaptive_hash_min;       // bounds of the transposition-table size
extern int64_t adaptive_hash_max;
extern int64_t adaptive_pawn_hash_min;  // bounds of the pawn-hash size
extern int64_t adaptive_pawn_hash_max;

// The log2 of the largest power-of-two count of `entry_bytes` entries that fits in
// `bytes` (at least 1 entry's worth): the size "hash" and "hashp" give a table.
int CountTableBits(int64_t bytes, int entry_bytes);

// "hash" [size] and "hashp" [size]: the transposition and pawn hash tables.
int RunHashCommand(SearchContext* ctx);
int RunHashpCommand(SearchContext* ctx);
// "adaptive" nps hmin hmax pmin pmax.
int RunAdaptiveCommand(SearchContext* ctx);

// "log on" | "log off" | "log <n> [file]": a new log, no log, or the last n lines of
// the log to standard output or a file.
int RunLogCommand(SearchContext* ctx);

// A size word: an integer, times 1024 when the word holds "K" or "k", times 1048576
// when it holds "M" or "m" (both letters: both factors). Computed in 64 bits; sizes
// beyond the range saturate.
int64_t ParseTableSize(const char* word);

int RunCacheCommand(SearchContext* ctx);
int RunEgtbCommand(SearchContext* ctx);
// "bookpath", "perspath", "logpath" and "tbpath": the full name in the typed word
// chooses the setting; "tbpath" then reads the tablebase directories again.
int RunPathCommand(SearchContext* ctx);
