#include "interface/poll.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "interface/cmd_protocol.h"
#include "interface/cmd_settings.h"
#include "interface/input.h"
#include "search/status.h"

int IsDescriptorReadable(int fd) {
  pollfd probe{};
  probe.fd = fd;
  probe.events = POLLIN;
  int ready;
  do {
    ready = poll(&probe, 1, 0);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return 0;
  return (probe.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool IsStandardInputTerminal() { return isatty(0) == 1; }
bool IsStandardOutputTerminal() { return isatty(1) == 1; }

int IsInputWaiting() {
  // An annotation reads no input: the lines that arrive meanwhile run after it, in order.
  if (in_annotation) return 0;
  // Only input ends an analysis search: a line waiting in a pipe or a command file
  // counts as a typed one, and so does the end of standard input.
  if (!in_analysis) {
    if (!xboard_mode && !ics_mode && !IsStandardInputTerminal()) return 0;
    if (batch_mode) return 0;
  }
  if (std::strchr(pending_input, '\n')) return 1;
  // The end of standard input counts, so that a search on the opponent's time ends:
  // a terminal shows no data after Ctrl-D has been read.
  if (CommandFileDepth() == 0 && IsStandardInputEnded()) return 1;
  return IsDescriptorReadable(in_analysis ? fileno(command_input) : 0);
}
