// The command stream and its line reader: standard input, a command file opened by
// "input", or the rc file at start-up. Lines are read unbuffered from the stream's
// descriptor into a pending buffer of our own, and handed out one at a time.
#pragma once

#include <cstdio>
#include <cstring>

#include "core/words.h"

inline constexpr int kInputLineSize = 512;  // a line holds at most 511 characters

extern char* command_words[kMaxWords];  // word buffers of the last split; the interpreter and handlers fill them
extern int command_word_count;          // number of words of the last split
extern char input_line[kInputLineSize];  // the line being interpreted; commands that run commands rewrite it
extern FILE* command_input;             // the current command stream; "input", "exit" and the rc file switch it
extern char pending_input[kInputLineSize];  // text read from the stream but not yet returned as a line

// Word i of the last split; the empty text beyond the last word.
inline const char* CommandWord(int i) { return command_words[i]; }
// True when word i of the last split is exactly `text`.
inline bool IsCommandWord(int i, const char* text) { return std::strcmp(command_words[i], text) == 0; }

// Allocates the 256 word buffers (once).
void AllocateCommandWords();

// Reads the next line of the command stream into `destination` (kInputLineSize bytes).
// blocking 1 waits for a line, 0 does not. Answers 1 when a line was stored, 0 when no
// whole line is available, -1 at the end of the stream (blocking mode only); at the end
// of a command file the file is closed and standard input becomes current again.
// A line longer than 511 characters is cut there; the rest of it is dropped.
int ReadInputLine(int blocking, char* destination);

// Empties the pending text of the current stream.
void DiscardPendingInput();

// Makes `file` the command stream; the pending text of standard input is kept aside
// until standard input is current again.
void SwitchCommandStream(FILE* file);

// Closes a command file (when one is current) and makes standard input current again.
void RestoreStandardInput();
