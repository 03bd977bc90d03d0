// Shared test helpers: a once-per-process engine set-up for unit tests, and a runner
// that drives the real tavrok binary in a fresh temporary directory.
#pragma once

#include <map>
#include <string>
#include <vector>

// Builds the start-up tables and the search context once per test process.
void EnsureEngineInitialised();

struct EngineRun {
  std::string out;  // standard output
  std::string err;  // standard error
  int status = -1;  // exit status, -1 when killed or not exited
  std::string dir;  // the temporary directory the run used (kept for inspection of files)
};

// Runs tavrok with `args` in a fresh temporary directory (or `dir` when given), with
// TAVROK_*_PATH pointing there plus `env`, feeding `input` on standard input.
// The run is killed after `timeout_seconds`.
EngineRun RunEngine(const std::string& input, const std::string& args = "",
                    const std::map<std::string, std::string>& env = {}, const std::string& dir = "",
                    int timeout_seconds = 60);

// In a forked child: enters `dir`, points the path variables there (plus `env`) and
// replaces the process with tavrok and `args`; never returns.
[[noreturn]] void ExecEngine(const std::string& dir, const std::string& args,
                             const std::map<std::string, std::string>& env = {});

// A new empty temporary directory, removed with everything in it when the process ends.
std::string MakeTempDir();

std::string ReadFileText(const std::string& path);

// True when `part` occurs in `text`.
inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}
// The occurrences of `part` in `text`, overlapping ones included.
int CountOf(const std::string& text, const std::string& part);

// The lines of `text` without their line feeds (a last line without one included).
std::vector<std::string> SplitLines(const std::string& text);
// True when the `expected` lines occur among `lines` in this order (others may lie between).
bool HasLinesInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected);
void WriteFileText(const std::string& path, const std::string& text);
