#include "interface/cmd_tables.h"

int tb_cache_bytes = 1048576;
int adaptive_nps = 0;
int adaptive_hash_min = 0;
int adaptive_hash_max = 0;
int adaptive_pawn_hash_min = 0;
int adaptive_pawn_hash_max = 0;
