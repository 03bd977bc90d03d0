#include "search/search.h"

int32_t check_extension = 60;
int32_t onerep_extension = 45;
int32_t recapture_extension = 45;
int32_t pushpp_extension = 45;
int32_t mate_threat_extension = 45;
int32_t null_reduction_min = 180;
int32_t null_reduction_max = 240;
