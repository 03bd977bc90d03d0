#include "interface/cmd_settings.h"

int asymmetry_enabled = 1;
