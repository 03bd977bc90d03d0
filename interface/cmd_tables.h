// Table sizes, tablebase access, paths and log files.
#pragma once

#include "core/context.h"

extern int tb_cache_bytes;  // size of the tablebase block cache in bytes (default 1048576); "cache"

// Adaptive table sizing ("adaptive"): with a speed set, "level" sizes both hash tables
// from the time per move within these bounds (bytes).
extern int adaptive_nps;            // nodes per second; 0 no adaptive sizing
extern int adaptive_hash_min;       // bounds of the transposition-table size
extern int adaptive_hash_max;
extern int adaptive_pawn_hash_min;  // bounds of the pawn-hash size
extern int adaptive_pawn_hash_max;

// "log on" | "log off" | "log <n> [file]": a new log, no log, or the last n lines of
// the log to standard output or a file.
int RunLogCommand(SearchContext* ctx);
