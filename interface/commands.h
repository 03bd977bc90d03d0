// The command interpreter: the table of command words in dispatch order.
#pragma once

#include "core/context.h"

// Results of ExecuteCommand.
inline constexpr int kNotACommand = 0;   // the caller treats the line as a move
inline constexpr int kCommandDone = 1;   // done (also a usage message or an ignored word)
inline constexpr int kCommandRefused = 2;  // needs an idle engine and a search is running
inline constexpr int kAbortSearch = 3;   // abort the running search ("new", "force")
inline constexpr int kThinkNow = -1;     // search and move for the side to move

// A command handler reads command_words / command_word_count (interface/input.h)
// and answers one of the results above.
using CommandHandler = int (*)(SearchContext* ctx);

// Interprets input_line: splits it into command_words, then runs the first command
// word of the table that the first word selects. Answers one of the results above.
int ExecuteCommand(SearchContext* ctx);

// The table word that the words of the last split select ("(position)" for a bare
// position, "create" for book building), or null when none does.
const char* LookUpCommandWord();
