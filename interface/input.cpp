#include "interface/input.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/files.h"
#include "core/printer.h"
#include "interface/cmd_protocol.h"
#include "interface/poll.h"

char* command_words[kMaxWords];
int command_word_count = 0;
char input_line[kInputLineSize];
FILE* command_input = stdin;
char pending_input[kInputLineSize];

namespace {

// A stream of the nesting: standard input at level 0, command files above it. The
// current level's pending text lives in pending_input; the others keep theirs here.
struct StreamLevel {
  FILE* file;
  std::string name;
  char pending[kInputLineSize];
  bool dropping_overlong_rest;
};
StreamLevel levels[kMaxCommandFileDepth + 1] = {{stdin, "", "", false}};
int depth = 0;

bool dropping_overlong_rest = false;  // the rest of a cut line is skipped up to its line end
bool stdin_ended = false;

// Copies `length` characters of pending_input as a line: the first carriage return
// becomes a blank. Drops them (and one line feed after them) from the pending text.
void DeliverPending(char* destination, size_t length, bool has_line_end) {
  std::memcpy(destination, pending_input, length);
  destination[length] = '\0';
  if (char* cr = std::strchr(destination, '\r')) *cr = ' ';
  size_t skip = length + (has_line_end ? 1 : 0);
  std::memmove(pending_input, pending_input + skip, std::strlen(pending_input + skip) + 1);
}

// Appends the bytes read, skipping the rest of a line that was cut and turning NUL
// bytes into blanks so the pending text stays one string. Never exceeds the buffer.
void AppendToPending(const char* bytes, size_t count) {
  size_t length = std::strlen(pending_input);
  for (size_t i = 0; i < count && length < kInputLineSize - 1; i++) {
    char c = bytes[i];
    if (dropping_overlong_rest) {
      if (c == '\n') dropping_overlong_rest = false;
      continue;
    }
    pending_input[length++] = c == '\0' ? ' ' : c;
  }
  pending_input[length] = '\0';
}

// One unbuffered read of at most `room` bytes; repeated when interrupted. Answers -1
// after a read error of a command file (reported); one of standard input ends the process.
ssize_t ReadOnce(char* buffer, size_t room) {
  ssize_t n;
  do {
    n = read(fileno(command_input), buffer, room);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && depth == 0) {
    PrintForClass(kShowAlways, "ERROR!  input I/O stream is unreadable, exiting.\n");
    std::exit(1);
  }
  if (n < 0) {
    const char* name = levels[depth].name.c_str();
    PrintRefusal("unreadable command file", name, "command file %s cannot be read; it is closed.\n", name);
  }
  return n;
}

}  // namespace

void AllocateCommandWords() {
  if (command_words[0] != nullptr) return;
  for (int i = 0; i < kMaxWords; i++) {
    command_words[i] = new char[kWordSize];
    command_words[i][0] = '\0';
  }
}

int ReadInputLine(int blocking, char* destination) {
  destination[0] = '\0';
  for (;;) {
    if (char* end = std::strchr(pending_input, '\n')) {
      DeliverPending(destination, end - pending_input, true);
      return 1;
    }
    size_t length = std::strlen(pending_input);
    if (length >= kInputLineSize - 1) {  // a line too long: cut it here
      DeliverPending(destination, length, false);
      dropping_overlong_rest = true;
      return 1;
    }
    bool from_stdin = depth == 0;
    if (from_stdin && stdin_ended) return blocking ? -1 : 0;
    if (!blocking && !IsInputWaiting()) return 0;
    char chunk[kInputLineSize];
    ssize_t n = ReadOnce(chunk, kInputLineSize - 1 - length);
    if (n <= 0) {
      if (n == 0 && length > 0) {  // a last line without a line end
        DeliverPending(destination, length, false);
        return 1;
      }
      if (from_stdin)
        stdin_ended = true;
      else
        CloseCommandFile();
      return blocking ? -1 : 0;
    }
    AppendToPending(chunk, static_cast<size_t>(n));
    if (!blocking && !std::strchr(pending_input, '\n') && std::strlen(pending_input) < kInputLineSize - 1)
      return 0;
  }
}

bool ReadFileLine(FILE* file, std::string* line) {
  line->clear();
  char chunk[512];
  bool any = false;
  while (std::fgets(chunk, sizeof chunk, file) != nullptr) {
    any = true;
    size_t length = std::strlen(chunk);
    if (length > 0 && chunk[length - 1] == '\n') {
      line->append(chunk, length - 1);
      break;
    }
    line->append(chunk, length);
  }
  if (!any) return false;
  size_t cr = line->find('\r');
  if (cr != std::string::npos) (*line)[cr] = ' ';
  return true;
}

void DiscardPendingInput() {
  pending_input[0] = '\0';
  dropping_overlong_rest = false;
}

bool RefuseLongFileName(const char* command, int index, const char* delimiters) {
  if (MeasureWord(input_line, index, delimiters) < kWordSize) return false;
  PrintRefusal("name too long", command, "%s: a file name holds at most %d characters.\n", command, kWordSize - 1);
  return true;
}

int OpenCommandFile(const char* path) {
  if (depth == kMaxCommandFileDepth) {
    PrintRefusal("command files nested too deeply", path,
                 "%s is not read: command files are nested %d deep already.\n", path, kMaxCommandFileDepth);
    return kCommandFileTooDeep;
  }
  FILE* file = OpenRegularFile(path);
  if (file == nullptr) return kCommandFileUnreadable;
  StreamLevel& below = levels[depth];
  std::memcpy(below.pending, pending_input, sizeof below.pending);
  below.dropping_overlong_rest = dropping_overlong_rest;
  depth++;
  levels[depth].file = file;
  levels[depth].name = path;
  command_input = file;
  DiscardPendingInput();
  return kCommandFileOpened;
}

void CloseCommandFile() {
  if (depth == 0) return;
  std::fclose(levels[depth].file);
  levels[depth].file = nullptr;
  depth--;
  StreamLevel& current = levels[depth];
  command_input = current.file;
  std::memcpy(pending_input, current.pending, sizeof pending_input);
  dropping_overlong_rest = current.dropping_overlong_rest;
  current.pending[0] = '\0';
}

int CommandFileDepth() { return depth; }

bool IsStandardInputEnded() { return stdin_ended; }
