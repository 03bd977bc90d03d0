// Settings commands: what the console shows, move notation, colours, alarm, speech,
// input polling, evaluation and search switches, learning, modes and book weights,
// and the "info" summary. Each handler reads command_words and answers 1, except
// "store", which the interpreter refuses while a search runs.
#pragma once

#include <cstdint>

#include "book/bookchoice.h"  // the book weights and statistics switch that "bookw", "mode" and "show" set
#include "core/context.h"
#include "core/settings.h"  // the settings below the command level that these commands change

extern int console_colours_enabled;  // 1: moves and claims are highlighted on a terminal; "ansi"
extern char alarm_character;         // 7 (bell) or 0, sounded before some moves and claims; "alarm"
extern uint8_t speech_enabled;       // 1: moves are spoken; "speech"

int RunDisplayCommand(SearchContext* ctx);
int RunOutputCommand(SearchContext* ctx);
int RunAnsiCommand(SearchContext* ctx);
int RunAlarmCommand(SearchContext* ctx);
int RunSpeechCommand(SearchContext* ctx);
int RunBatchCommand(SearchContext* ctx);
int RunAsymmetryCommand(SearchContext* ctx);
int RunSwindleCommand(SearchContext* ctx);
int RunExtensionsCommand(SearchContext* ctx);
int RunSelectiveCommand(SearchContext* ctx);
int RunNoiseCommand(SearchContext* ctx);
int RunLearnCommand(SearchContext* ctx);
int RunStoreCommand(SearchContext* ctx);
int RunModeCommand(SearchContext* ctx);
int RunBookWeightsCommand(SearchContext* ctx);
int RunShowCommand(SearchContext* ctx);
int RunTraceCommand(SearchContext* ctx);
int RunInfoCommand(SearchContext* ctx);
// "echo" and "title": accepted and ignored.
int RunIgnoredCommand(SearchContext* ctx);
