// The command stream and its line reader: standard input, or a command file ("input",
// the rc file at start-up) opened from the stream before it. Command files nest: the
// innermost one is current, and when it ends (or "exit" closes it) the stream it was
// opened from goes on. Lines are read unbuffered from the stream's descriptor into a
// pending buffer of our own, and handed out one at a time.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "core/words.h"

inline constexpr int kInputLineSize = 512;  // a line holds at most 511 characters
inline constexpr int kMaxCommandFileDepth = 16;  // command files open at once, one inside the other

extern char* command_words[kMaxWords];  // word buffers of the last split; the interpreter and handlers fill them
extern int command_word_count;          // number of words of the last split
extern char input_line[kInputLineSize];  // the line being interpreted; commands that run commands rewrite it
extern FILE* command_input;             // the current command stream; command files opened and closed switch it
extern char pending_input[kInputLineSize];  // text read from the current stream but not yet returned as a line

// Word i of the last split; the empty text beyond the last word.
inline const char* CommandWord(int i) { return command_words[i]; }
// True when word i of the last split is exactly `text`.
inline bool IsCommandWord(int i, const char* text) { return std::strcmp(command_words[i], text) == 0; }

// Allocates the 256 word buffers (once).
void AllocateCommandWords();

// Reads the next line of the command stream into `destination` (kInputLineSize bytes).
// blocking 1 waits for a line, 0 does not. Answers 1 when a line was stored, 0 when no
// whole line is available, -1 at the end of the stream (blocking mode only); at the end
// of a command file, or when it cannot be read (reported), the file is closed and the
// stream it was opened from is current again. A read error on standard input ends the
// process. A line longer than 511 characters is cut there; the rest of it is dropped.
int ReadInputLine(int blocking, char* destination);

// Reads the next line of a text file into `line`, whatever its length: cut at its line
// feed, the first carriage return made a blank. False at the end of the file.
bool ReadFileLine(FILE* file, std::string* line);

// True, after saying so ("<command>: a file name holds at most 127 characters."), when
// word `index` of `input_line`, split at `delimiters`, is longer than a word buffer
// holds: the cut word would name another file.
bool RefuseLongFileName(const char* command, int index, const char* delimiters);

// Empties the pending text of the current stream.
void DiscardPendingInput();

// Results of OpenCommandFile.
inline constexpr int kCommandFileOpened = 0;
inline constexpr int kCommandFileUnreadable = 1;  // missing, not a regular file, or not readable
inline constexpr int kCommandFileTooDeep = 2;     // kMaxCommandFileDepth files are open already (reported)

// Makes the file at `path` the command stream, above the current one, whose pending
// text is kept until it is current again. Nothing changes unless it answers
// kCommandFileOpened; the caller reports an unreadable file in its own words.
int OpenCommandFile(const char* path);

// Closes the innermost command file, its unread text dropped, and makes the stream it
// was opened from current again. Does nothing while standard input is current.
void CloseCommandFile();

// Command files open now: 0 while standard input is the command stream.
int CommandFileDepth();

// True once the reader has seen the end of standard input: nothing more will come.
bool IsStandardInputEnded();
