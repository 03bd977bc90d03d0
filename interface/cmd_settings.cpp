#include "interface/cmd_settings.h"

int asymmetry_enabled = 1;
int swindle_enabled = 1;
int noise_threshold = 100000;
int trace_depth = 0;
