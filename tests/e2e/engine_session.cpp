/*
 * Runs the engine as a child process and talks to it over two pipes or over a pseudo-terminal, so
 * that a test can type and read while the engine is running. Output is read only inside the
 * waiting calls, each bounded by a deadline. For the pipes, raw bytes gather in partial_, whole
 * lines move to lines_, and scanned_ marks how far WaitForLine has looked. The terminal keeps one
 * growing text that is searched from a given offset. A child_ of -1 means there is no process left
 * to reap, which the destructors rely on.
 */
#include "e2e/engine_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "support/test_support.h"

namespace {

// Deadlines use the steady clock, so setting the system time cannot stretch or cut a wait.
double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

EngineSession::EngineSession(const std::string& args) {
  dir_ = MakeTempDir();
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return;
  child_ = fork();
  if (child_ == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(out_pipe[1], 2);
    // The engine must not inherit in_pipe[1]: its own copy of the write end would keep standard
    // input from ever reaching its end.
    close(in_pipe[0]);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(out_pipe[1]);
    ExecEngine(dir_, args);
  }
  close(in_pipe[0]);
  // While the parent held this write end, reading would never report the end of output after the
  // engine exits.
  close(out_pipe[1]);
  to_engine_ = in_pipe[1];
  from_engine_ = out_pipe[0];
  // Writing to an engine that has exited then fails in write() instead of killing the test
  // process.
  signal(SIGPIPE, SIG_IGN);
}

EngineSession::~EngineSession() {
  if (to_engine_ >= 0) close(to_engine_);
  if (child_ > 0) {
    int status;
    // Zero means still running; otherwise this call has already reaped the child.
    if (waitpid(child_, &status, WNOHANG) == 0) {
      kill(child_, SIGKILL);
      waitpid(child_, &status, 0);
    }
  }
  if (from_engine_ >= 0) close(from_engine_);
}

void EngineSession::Send(const std::string& line) {
  std::string text = line + "\n";
  ssize_t written = write(to_engine_, text.data(), text.size());
  (void)written;
}

bool EngineSession::ReadSome(double seconds) {
  pollfd probe{from_engine_, POLLIN, 0};
  int ready = poll(&probe, 1, static_cast<int>(seconds * 1000));
  // A quiet time-out counts as true, so callers watch their own deadline.
  if (ready <= 0) return true;
  char buffer[4096];
  ssize_t n = read(from_engine_, buffer, sizeof buffer);
  if (n <= 0) return false;
  partial_.append(buffer, static_cast<size_t>(n));
  // Reads can split lines anywhere: "ab\ncd" stores "ab" and leaves "cd" for the next read.
  for (size_t end; (end = partial_.find('\n')) != std::string::npos;) {
    lines_.push_back(partial_.substr(0, end));
    partial_.erase(0, end + 1);
  }
  return true;
}

std::string EngineSession::WaitForLine(const std::string& prefix, double seconds) {
  double deadline = Now() + seconds;
  for (;;) {
    // Lines already read are checked before waiting, and a matched line is passed over, so the
    // next call starts behind it.
    for (; scanned_ < lines_.size(); scanned_++)
      if (lines_[scanned_].rfind(prefix, 0) == 0) return lines_[scanned_++];
    double left = deadline - Now();
    if (left <= 0) return "";
    if (!ReadSome(left < 0.2 ? left : 0.2) && scanned_ >= lines_.size()) return "";
  }
}

void EngineSession::Drain(double seconds) {
  double deadline = Now() + seconds;
  while (Now() < deadline)
    if (!ReadSome(0.05)) break;
}

int EngineSession::Finish(double seconds) {
  close(to_engine_);
  to_engine_ = -1;
  double deadline = Now() + seconds;
  int status = 0;
  while (Now() < deadline) {
    // Reading goes on during the wait, since a full pipe would block the engine before it could
    // exit.
    ReadSome(0.05);
    if (waitpid(child_, &status, WNOHANG) == child_) {
      // The pipe can still hold output written just before the exit.
      while (Now() < deadline && ReadSome(0.05)) {
      }
      child_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  // Still running at the deadline: child_ stays set, so the destructor kills it.
  return -1;
}

std::string EngineSession::AllOutput() const {
  std::string all;
  for (const std::string& line : lines_) all += line + "\n";
  return all + partial_;
}

TerminalSession::TerminalSession() : TerminalSession(MakeTempDir()) {}

TerminalSession::TerminalSession(const std::string& dir) {
  child_ = forkpty(&master_, nullptr, nullptr, nullptr);
  if (child_ == 0) ExecEngine(dir, "");
}

TerminalSession::~TerminalSession() {
  if (child_ > 0 && waitpid(child_, nullptr, WNOHANG) == 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void TerminalSession::Type(const std::string& text) {
  ssize_t written = write(master_, text.data(), text.size());
  (void)written;
}

bool TerminalSession::WaitFor(const std::string& part, double seconds, size_t from) {
  const double deadline = Now() + seconds;
  // The search covers the gathered text, so a part split between two reads is found.
  while (output_.find(part, from) == std::string::npos) {
    if (Now() > deadline) return false;
    pollfd probe{master_, POLLIN, 0};
    if (poll(&probe, 1, 100) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

int TerminalSession::WaitForExit(double seconds) {
  // The wait runs by the clock: a terminal hung up by the exiting engine answers every
  // poll at once, and the engine may take a while yet to become reapable.
  const double deadline = Now() + seconds;
  for (;;) {
    int status = 0;
    if (waitpid(child_, &status, WNOHANG) == child_) {
      child_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (Now() > deadline) return -1;
    char buffer[4096];
    pollfd probe{master_, POLLIN, 0};
    if (poll(&probe, 1, 10) > 0) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0)
        output_.append(buffer, static_cast<size_t>(n));
      else
        usleep(10000);
    }
  }
}

std::vector<std::string> LinesBeginningWith(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}
