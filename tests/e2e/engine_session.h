// A live conversation with the real binary over pipes, as a front end holds it: lines
// are sent when the test chooses, and the output is read as it comes, waiting for a
// line that matches with a deadline.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class EngineSession {
 public:
  // Starts tavrok with `args` in a fresh temporary directory (paths pointing there).
  explicit EngineSession(const std::string& args = "");
  ~EngineSession();
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  void Send(const std::string& line);  // writes `line` and a line feed
  // Waits up to `seconds` for an output line that begins with `prefix`; answers it
  // (without the line feed), or an empty text on time-out or end of output. Lines read
  // on the way are kept in Output().
  std::string WaitForLine(const std::string& prefix, double seconds);
  // Reads whatever arrives within `seconds`.
  void Drain(double seconds);
  // Closes standard input and waits for the exit; answers the exit status (-1 killed).
  int Finish(double seconds = 20);

  const std::vector<std::string>& Output() const { return lines_; }
  std::string AllOutput() const;
  const std::string& Dir() const { return dir_; }
  pid_t Pid() const { return child_; }

 private:
  bool ReadSome(double seconds);  // false at the end of output

  pid_t child_ = -1;
  int to_engine_ = -1;
  int from_engine_ = -1;
  std::string dir_;
  std::string partial_;
  std::vector<std::string> lines_;
  size_t scanned_ = 0;
};

// The engine on a pseudo-terminal, as a user at a console runs it: standard input is a
// terminal, so lines typed while it thinks are read by the search.
class TerminalSession {
 public:
  TerminalSession();  // in a fresh temporary directory, as EngineSession
  explicit TerminalSession(const std::string& dir);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  void Type(const std::string& text);  // written as typed: no line feed is added
  // Reads the output until the part of it after `from` holds `part`; false after `seconds`.
  bool WaitFor(const std::string& part, double seconds, size_t from = 0);
  // The exit status once the engine has ended, -1 when it still runs after `seconds`.
  // The terminal is drained meanwhile, or the engine would wait for room to write.
  int WaitForExit(double seconds);
  const std::string& Output() const { return output_; }
  pid_t Pid() const { return child_; }
  int Terminal() const { return master_; }  // the controlling side of the terminal

 private:
  pid_t child_ = -1;
  int master_ = -1;
  std::string output_;
};

// Lines of `lines` that begin with `prefix`.
std::vector<std::string> LinesBeginningWith(const std::vector<std::string>& lines, const std::string& prefix);
