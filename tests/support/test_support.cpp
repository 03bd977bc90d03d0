/*
 * Serves two kinds of test: those that call engine code in this process, and those that run the
 * real binary and look at what it printed. The first kind shares one engine set-up per process.
 * For the second, the input goes into a file, a forked child takes files as its standard streams
 * and becomes the engine, and the parent polls until it ends, then reads the files back. Both draw
 * on the same temporary directories, which stay until the process exits. The text helpers pick
 * captured output apart.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/context.h"
#include "core/printer.h"
#include "interface/input.h"
#include "interface/startup.h"
#include "support/scoped_value.h"

void EnsureEngineInitialised() {
  static bool done = false;
  if (done) return;
  // Set before the work starts, so a call made again during the set-up returns at once.
  done = true;
  // Book, learning, log and game files go to a directory of the test's own.
  std::string dir = MakeTempDir();
  SetPathSetting(bookpath, dir.c_str());
  SetPathSetting(logpath, dir.c_str());
  AllocateSearchContext();
  AllocateCommandWords();
  // The start-up reports (missing book files) are no part of any unit test's output.
  ScopedValue silent(display_class_mask, 0);
  InitEngine(0);
}

namespace {

// The directories this process made, removed when it ends. A forked child that exits
// (a death test, a child whose exec failed) leaves them to its parent.
struct MadeDirectories {
  pid_t owner = getpid();
  std::vector<std::string> paths;
  ~MadeDirectories() {
    if (getpid() != owner) return;
    // The error_code overload keeps a failed removal from throwing out of a destructor, which
    // would end the process.
    std::error_code ignored;
    for (const std::string& path : paths) std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

std::string MakeTempDir() {
  static MadeDirectories made;
  // A writable array, since mkdtemp replaces the X's in place and returns a pointer to this same
  // buffer.
  char pattern[] = "/tmp/tavrok-test-XXXXXX";
  char* dir = mkdtemp(pattern);
  if (dir == nullptr) return "";
  made.paths.push_back(dir);
  return dir;
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  // A file that cannot be opened adds nothing here, so the answer is then an empty string.
  text << in.rdbuf();
  return text.str();
}

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  // Stepping by one finds overlaps: "aa" in "aaa" is met at 0 and 1, giving 2.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  // "a\nb" gives two lines, but "a\n" only one, as nothing follows its line feed.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool HasLinesInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  size_t next = 0;
  for (const std::string& line : lines)
    if (next < expected.size() && line == expected[next]) next++;
  return next == expected.size();
}

void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

void ExecEngine(const std::string& dir, const std::string& args, const std::map<std::string, std::string>& env) {
  if (chdir(dir.c_str()) != 0) _exit(127);
  for (const char* name : {"TAVROK_BOOK_PATH", "TAVROK_LOG_PATH", "TAVROK_TB_PATH", "TAVROK_RC_PATH"})
    setenv(name, dir.c_str(), 1);
  unsetenv("TAVROK_XBOARD");
  // Applied last, so a caller's entry overrides the defaults above, even the variable just unset.
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  std::vector<std::string> words;
  std::istringstream split(args);
  for (std::string w; split >> w;) words.push_back(w);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(TAVROK_BINARY));
  // The pointers lead into the strings of `words`, which must be complete by now: growing it later
  // could move them.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  execv(TAVROK_BINARY, argv.data());
  _exit(127);
}

EngineRun RunEngine(const std::string& input, const std::string& args,
                    const std::map<std::string, std::string>& env, const std::string& dir,
                    int timeout_seconds) {
  EngineRun run;
  run.dir = dir.empty() ? MakeTempDir() : dir;
  std::string input_path = run.dir + "/.stdin";
  std::string out_path = run.dir + "/.stdout";
  std::string err_path = run.dir + "/.stderr";
  WriteFileText(input_path, input);

  pid_t child = fork();
  if (child == 0) {
    int in = open(input_path.c_str(), O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    ExecEngine(run.dir, args, env);
  }
  int status = 0;
  for (int waited = 0;; waited++) {
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    // Each round sleeps about 10 ms, so 100 rounds make a second: 60 seconds allow 6000 rounds.
    if (waited >= timeout_seconds * 100) {
      kill(child, SIGKILL);
      // Blocks until the killed child is reaped; its status then counts as not exited and yields
      // -1.
      waitpid(child, &status, 0);
      break;
    }
    usleep(10000);
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFileText(out_path);
  run.err = ReadFileText(err_path);
  return run;
}
