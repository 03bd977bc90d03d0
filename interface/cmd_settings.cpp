#include "interface/cmd_settings.h"

int asymmetry_enabled = 1;
int long_algebraic_output = 0;
