// Protocol and chess-server commands: the xboard/winboard words and the server words,
// and the mode switches they set.
#pragma once

#include "search/context.h"

extern int xboard_mode;   // 1 under an xboard/winboard front end: no prompts, "move" lines; "xboard" sets it
extern int protover_2;    // 1 once the feature list has been sent ("protover", or the main loop's first turn)
extern int ics_mode;      // 1 on a chess server through the front end; "ics" sets it
extern int pending_ping;  // a "ping" number the main loop answers with "pong" before its next line; 0 none
extern int
    opponent_is_computer;  // 1 when the opponent is a computer ("computer", "name"); a new game clears it
extern int show_thinking;  // 1: thinking lines for the front end ("post"; "nopost" clears it)
extern int kibitz_level;   // search summaries sent to the server: bits 0-3 the level, bit 16 whisper
extern int ics_channel;    // server channel for the summaries; 0 none
extern char ics_channel_title[32];  // title of that channel; empty none

int RunPostCommand(SearchContext* ctx);
int RunNopostCommand(SearchContext* ctx);
