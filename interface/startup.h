// Process start-up: environment, command line, the start-up initialisation (tables,
// start position, book and learning files, numbered log and game-record files, hash
// tables), the rc file and the greeting, then the main loop.
#pragma once

#include <cstdio>

inline constexpr int kPathSize = 128;  // a directory setting holds at most 127 characters

extern char bookpath[kPathSize];      // directory of the book and learning files (default ".")
extern char logpath[kPathSize];       // directory of the log and game-record files (default ".")
extern char tbpath[kPathSize];        // directory of the endgame tablebases (default "./TB")
extern char rc_directory[kPathSize];  // directory of the rc file (default ".")
extern int log_number;                // number of the current log and game-record pair, 1 to 300

// Book and learning files, opened at start-up and kept open; the book and learning code reads them.
extern FILE* book_bin_file;           // book.bin, or null
extern FILE* books_bin_file;          // books.bin, the starter book, or null
extern FILE* active_starter_book;     // the starter book in use (books.bin, bookc.bin or a player's book)
extern FILE* bookc_bin_file;          // bookc.bin, the book against computers, or null
extern FILE* book_lrn_text_file;      // book.lrn, appended to, or null
extern FILE* position_bin_file;       // position.bin, or null
extern FILE* position_lrn_text_file;  // position.lrn, appended to, or null

// The process entry; never returns normally.
int Main(int argc, char** argv);

// The start-up initialisation: tables in their fixed order, the start position, the
// book and learning files, the log and game-record files, the hash tables and the
// mirrored square tables. `continue_game` is 1 when the command line held "c".
void InitEngine(int continue_game);

// Copies `text` into a path setting, keeping at most 127 characters.
void SetPathSetting(char* setting, const char* text);
