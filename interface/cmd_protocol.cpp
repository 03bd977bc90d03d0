#include "interface/cmd_protocol.h"

int xboard_mode = 0;
int protover_2 = 0;
int ics_mode = 0;
int pending_ping = 0;
int opponent_is_computer = 0;
