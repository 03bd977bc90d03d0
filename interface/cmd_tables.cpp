#include "interface/cmd_tables.h"

int tb_cache_bytes = 1048576;
