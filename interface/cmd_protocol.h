// Protocol and chess-server commands: the xboard/winboard words and the server words,
// and the mode switches they set.
#pragma once

extern int xboard_mode;   // 1 under an xboard/winboard front end: no prompts, "move" lines; "xboard" sets it
extern int protover_2;    // 1 once the feature list has been sent ("protover", or the main loop's first turn)
extern int ics_mode;      // 1 on a chess server through the front end; "ics" sets it
extern int pending_ping;  // a "ping" number the main loop answers with "pong" before its next line; 0 none
extern int
    opponent_is_computer;  // 1 when the opponent is a computer ("computer", "name"); a new game clears it
