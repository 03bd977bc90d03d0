// The command interpreter: the table of command words in dispatch order.
#pragma once

#include <vector>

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

// The delimiters the interpreter splits `line` at: blanks, tabs, ';', '=' and '/', but
// a line of seven or more '/' (a FEN position) keeps its slashes.
const char* CommandLineDelimiters(const char* line);

// Interprets input_line: splits it into command_words, then runs the first command
// word of the table that the first word selects. Answers one of the results above.
int ExecuteCommand(SearchContext* ctx);

// Runs the command file at `path` through the interpreter, line by line, until it has
// ended, together with the files it opens in turn; "exit" in it ends only the
// innermost file. A line that is no command is reported with `unknown_line_format`
// (one %s for the line) when it is given, else passed over. Answers the result of
// OpenCommandFile (interface/input.h): an unreadable file is left to the caller.
int RunCommandFile(SearchContext* ctx, const char* path, const char* unknown_line_format);

// The table word that the words of the last split select ("(position)" for a bare
// position, "create" for book building), or null when none does.
const char* LookUpCommandWord();

// The words of the rows that a typed first word selects (every row but the create form
// and a bare position), each once, in dispatch order.
std::vector<const char*> ListCommandWords();

// True when no row of the table lacks its handler (the interpreter calls it unchecked).
bool EveryCommandRowHasAHandler();
