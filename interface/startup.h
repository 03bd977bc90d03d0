// Process start-up: environment, command line, the start-up initialisation (tables,
// start position, book and learning files, numbered log and game-record files, hash
// tables), the rc file and the greeting, then the main loop.
#pragma once

#include <cstdio>

#include "book/bookfile.h"
#include "core/settings.h"

extern char perspath[kPathSize];      // directory of the personality files (default "."); "perspath"
extern char logpath[kPathSize];       // directory of the log and game-record files (default ".")
extern char tbpath[kPathSize];        // directory of the endgame tablebases (default "./TB")
extern char rc_directory[kPathSize];  // directory of the rc file (default ".")
extern int log_number;                // number of the current log and game-record pair, 1 to 300

// The book directory and the book and learning files are declared in book/bookfile.h.

// The process entry; never returns normally.
int Main(int argc, char** argv);

// The start-up initialisation: tables in their fixed order, the start position, the
// book and learning files, the log and game-record files, the hash tables and the
// mirrored square tables. `continue_game` is 1 when the command line held "c".
void InitEngine(int continue_game);

// Copies `text` into a path setting; false, leaving the setting as it was, when the
// text is longer than the 127 characters a setting holds.
bool SetPathSetting(char* setting, const char* text);
