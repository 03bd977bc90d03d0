// Table sizes, tablebase access, paths and log files.
#pragma once

extern int tb_cache_bytes;  // size of the tablebase block cache in bytes (default 1048576); "cache"
