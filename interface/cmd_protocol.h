// Protocol and chess-server commands: the xboard/winboard words ("xboard", "protover",
// "ping", "accepted"/"rejected", the ignored words, "variant", "wild", "post"), the
// server words ("ics", "kibitz", "whisper", "channel") and the words that describe the
// opponent ("computer", "rating", "name"), with the mode switches and settings they set.
#pragma once

#include "search/context.h"

extern int xboard_mode;   // 1 under an xboard/winboard front end: no prompts, "move" lines; "xboard" sets it
extern int protover_2;    // 1 once the feature list has been sent ("protover", or the main loop's first turn)
extern int ics_mode;      // 1 on a chess server through the front end; "ics" sets it
extern int pending_ping;  // number of the last "ping" still to be answered after the engine's move
extern int ping_pending;  // 1 while a "ping" waits for its "pong" (so that "ping 0" is answered too)
extern int show_thinking;  // 1: thinking lines for the front end ("post"/"nopost")
extern int kibitz_level;   // level of the search summaries sent to the server; +16 whispers ("kibitz", "whisper")
extern int ics_channel;    // server channel for the summaries; 0 none ("channel")
extern char ics_channel_title[32];  // title of that channel, '*' left out ("channel")
extern int
    opponent_is_computer;  // 1 when the opponent is a computer ("computer", "name"); a new game clears it
extern int own_rating;       // the engine's rating ("rating"; 2500 when both are given as 0)
extern int opponent_rating;  // the opponent's rating ("rating"; 2300 when both are given as 0)

// Prints "pong N" for every "ping" still waiting (class 4095), in arrival order, and
// clears them. The main loop calls it before it reads a line.
void SendPendingPongs();

int RunXboardCommand(SearchContext* ctx);        // "xboard", "winboard"
int RunProtoverCommand(SearchContext* ctx);      // "protover"
int RunAcceptedCommand(SearchContext* ctx);      // "accepted"
int RunRejectedCommand(SearchContext* ctx);      // "rejected"
int RunPingCommand(SearchContext* ctx);          // "ping"
int RunPostCommand(SearchContext* ctx);          // "post"
int RunNopostCommand(SearchContext* ctx);        // "nopost"
int RunProgressCommand(SearchContext* ctx);      // "." while idle
int RunMoveNowCommand(SearchContext* ctx);       // "?" while idle
int RunBookReplyCommand(SearchContext* ctx);     // "bk"
int RunXboardIgnoredCommand(SearchContext* ctx);  // "beep", "bogus", "random"
int RunEotCommand(SearchContext* ctx);           // "eot"
int RunVariantCommand(SearchContext* ctx);       // "variant"
int RunWildCommand(SearchContext* ctx);          // "wild"
int RunIcsCommand(SearchContext* ctx);           // "ics"
int RunKibitzCommand(SearchContext* ctx);        // "kibitz"
int RunWhisperCommand(SearchContext* ctx);       // "whisper"
int RunChannelCommand(SearchContext* ctx);       // "channel"
int RunComputerCommand(SearchContext* ctx);      // "computer"
int RunRatingCommand(SearchContext* ctx);        // "rating"
int RunNameCommand(SearchContext* ctx);          // "name"
int RunAnalyzeCommand(SearchContext* ctx);       // "analyze" until analysis mode exists
