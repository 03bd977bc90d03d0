// Protocol and chess-server commands: the xboard/winboard words ("xboard", "protover",
// "ping", "accepted"/"rejected", the ignored words, "variant", "wild", "post"), the
// server words ("ics", "kibitz", "whisper", "channel") and the words that describe the
// opponent ("computer", "rating", "name"), with the mode switches and settings they set.
#pragma once

#include "core/context.h"
#include "core/settings.h"  // the protocol modes and the opponent settings that these commands change

extern int protover_2;    // 1 once the feature list has been sent ("protover", or the main loop's first turn)
extern int pending_ping;  // number of the last "ping" still to be answered after the engine's move
extern int ping_pending;  // 1 while a "ping" waits for its "pong" (so that "ping 0" is answered too)

// Reports in one line, on standard output, why a command left its work undone: under
// xboard as "Error (<reason>): <subject>", which front ends show, else the plain
// sentence `format` gives.
void PrintRefusal(const char* reason, const char* subject, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Reports that writing the file `name` failed (a full disk, a write error): the file
// may be incomplete.
void ReportFailedWrite(const char* name);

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
