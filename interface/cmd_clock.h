// Clock and search-limit commands: the time control ("level", "time", "settc"), the
// clocks ("clock", "otime", "timeleft", "tt"), the allowances ("operator", "surplus",
// "usage"), time forfeits ("flag"), the limits of one search ("st", "sd", "depth",
// "sn") and the words that let the engine move ("go", "move").
// Each handler reads command_words and answers an interpreter result.
#pragma once

#include "core/context.h"

// Clock settings stay within 100 hours (increments within one hour), so the time
// budget's arithmetic cannot overflow.
inline constexpr int kMaxClockTime = 100 * 360000;
inline constexpr int kMaxIncrement = 360000;

extern int end_game_on_forfeit;  // "flag on": a forfeit reported by "otime" ends the game

int RunGoCommand(SearchContext* ctx);
int RunLevelCommand(SearchContext* ctx);
int RunTimeCommand(SearchContext* ctx);
int RunOtimeCommand(SearchContext* ctx);
int RunTimeleftCommand(SearchContext* ctx);
int RunSettcCommand(SearchContext* ctx);
int RunClockCommand(SearchContext* ctx);
int RunTtCommand(SearchContext* ctx);
int RunOperatorCommand(SearchContext* ctx);
int RunSurplusCommand(SearchContext* ctx);
int RunUsageCommand(SearchContext* ctx);
int RunFlagCommand(SearchContext* ctx);
int RunStCommand(SearchContext* ctx);
int RunSdCommand(SearchContext* ctx);
int RunDepthCommand(SearchContext* ctx);
int RunSnCommand(SearchContext* ctx);
