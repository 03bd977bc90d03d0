#include "interface/cmd_protocol.h"

int xboard_mode = 0;
int protover_2 = 0;
int ics_mode = 0;
int pending_ping = 0;
int opponent_is_computer = 0;
int show_thinking = 0;
int kibitz_level = 0;
int ics_channel = 0;
char ics_channel_title[32] = "";

int RunPostCommand(SearchContext* /*ctx*/) {
  show_thinking = 1;
  return 1;
}

int RunNopostCommand(SearchContext* /*ctx*/) {
  show_thinking = 0;
  return 1;
}
