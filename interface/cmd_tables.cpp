#include "interface/cmd_tables.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "core/printer.h"
#include "interface/commands.h"
#include "interface/game.h"
#include "interface/input.h"
#include "interface/startup.h"

int tb_cache_bytes = 1048576;
int adaptive_nps = 0;
int adaptive_hash_min = 0;
int adaptive_hash_max = 0;
int adaptive_pawn_hash_min = 0;
int adaptive_pawn_hash_max = 0;

namespace {

// Writes the last `count` lines of the log file to `out`.
void WriteLogTail(FILE* log, long count, FILE* out) {
  std::deque<std::string> kept;
  std::string line;
  while (ReadFileLine(log, &line)) {
    kept.push_back(line);
    if (static_cast<long>(kept.size()) > count) kept.pop_front();
  }
  for (const std::string& text : kept) std::fprintf(out, "%s\n", text.c_str());
}

void ShowLogTail(const char* count_word, const char* output_name) {
  char* end = nullptr;
  const long count = std::strtol(count_word, &end, 10);
  if (end == count_word) {
    PrintDirect("usage:  log on|off|n [filename]\n");
    return;
  }
  if (log_stream == nullptr) {
    PrintDirect("no log file is open.\n");
    return;
  }
  if (output_name[0] != '\0' && RefuseWritingEngineFile(output_name)) return;
  std::fflush(log_stream);
  const std::string name = NumberedFileName("log", log_number);
  FILE* log = std::fopen(name.c_str(), "rb");
  if (log == nullptr) {
    std::printf("unable to read %s.\n", name.c_str());
    std::fflush(stdout);
    return;
  }
  FILE* out = output_name[0] != '\0' ? std::fopen(output_name, "wb") : stdout;
  if (out == nullptr) {
    std::printf("unable to open %s for write.\n", output_name);
    std::fflush(stdout);
    std::fclose(log);
    return;
  }
  WriteLogTail(log, count, out);
  std::fclose(log);
  if (out != stdout && std::fclose(out) != 0) std::printf("ERROR.  Writing %s failed.\n", output_name);
  std::fflush(stdout);
}

}  // namespace

int RunLogCommand(SearchContext*) {
  // File names may hold '/'.
  const int count = SplitIntoWords(input_line, command_words, " \t=");
  if (count < 2) {
    PrintDirect("usage:  log on|off|n [filename]\n");
  } else if (IsCommandWord(1, "on")) {
    ResumeLogFile();
  } else if (IsCommandWord(1, "off")) {
    if (!StopLogFile()) PrintDirect("no log file is open.\n");
  } else {
    ShowLogTail(CommandWord(1), CommandWord(2));
  }
  return kCommandDone;
}
