#include "interface/cmd_protocol.h"

int opponent_is_computer = 0;
