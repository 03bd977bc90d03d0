#include "interface/cmd_tables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "core/board.h"
#include "core/printer.h"
#include "core/words.h"
#include "interface/commands.h"
#include "interface/display.h"
#include "interface/game.h"
#include "interface/input.h"
#include "interface/startup.h"
#include "tablebase/cache.h"
#include "tablebase/decode.h"
#include "tablebase/probe.h"
#include "tablebase/register.h"

int tb_cache_bytes = 1048576;
void* tb_cache_buffer = nullptr;
int tablebases_initialised = 0;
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

constexpr int kDefaultTbCacheBytes = 1048576;

// A cache block of `size` bytes in tb_cache_buffer, or null; sizes beyond an int fail.
bool AllocateTbCacheBlock(int64_t size) {
  std::free(tb_cache_buffer);
  tb_cache_buffer = nullptr;
  if (size < 0 || size > INT32_MAX) return false;
  tb_cache_buffer = std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
  return tb_cache_buffer != nullptr;
}

void UseDefaultTbCacheBlock() {
  tb_cache_bytes = AllocateTbCacheBlock(kDefaultTbCacheBytes) ? kDefaultTbCacheBytes : 0;
}

// Reads the tablebase directories again and reports what was found; with tables, gives
// the cache its memory (allocated on first use, the failure reported with
// `failure_class`).
void OpenTablebaseAccess(int failure_class) {
  tablebase_men_limit = InitTablebases(tbpath);
  PrintForClass(kShowGeneral, "%d piece tablebase files found\n", tablebase_men_limit);
  if (tb_bytes_allocated)
    PrintForClass(kShowGeneral, "%dkb of RAM used for TB indices and decompression tables\n",
                  static_cast<int>((tb_bytes_allocated + 1023) / 1024));
  if (!tablebase_men_limit) return;
  if (!tb_cache_buffer && !AllocateTbCacheBlock(tb_cache_bytes)) {
    PrintForClass(failure_class, "ERROR  EGTB cache malloc failed\n");
    UseDefaultTbCacheBlock();
  }
  AttachTbCacheBuffer(tb_cache_buffer, tb_cache_bytes);
  tablebases_initialised = 1;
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

int64_t ParseTableSize(const char* word) {
  int64_t size = std::strtoll(word, nullptr, 10);
  if (std::strpbrk(word, "Kk")) size *= 1024;
  if (std::strpbrk(word, "Mm")) size *= 1048576;
  return size;
}

int RunCacheCommand(SearchContext*) {
  const int64_t size = ParseTableSize(CommandWord(1));
  if (AllocateTbCacheBlock(size)) {
    tb_cache_bytes = static_cast<int>(size);
  } else {
    PrintForClass(2095, "ERROR:  unable to malloc specified cache size, using default\n");
    UseDefaultTbCacheBlock();
  }
  PrintForClass(kShowGeneral, "EGTB cache memory = %s bytes.\n", FormatMemorySize(tb_cache_bytes, 1));
  AttachTbCacheBuffer(tb_cache_buffer, tb_cache_bytes);
  return 1;
}

int RunEgtbCommand(SearchContext* ctx) {
  if (!tablebases_initialised) {
    PrintForClass(kShowGeneral, "EGTB access enabled\n");
    PrintForClass(kShowGeneral, "using tbpath=%s\n", tbpath);
    OpenTablebaseAccess(kShowGeneral);
    return 1;
  }
  if (command_word_count == 1) {
    PrintTablebaseLine(ctx, wtm);
  } else if (command_word_count == 2) {
    const int n = std::atoi(CommandWord(1));
    tablebase_men_limit = n < 5 ? n : 5;  // six men only from the initialisation
  }
  return 1;
}

int RunPathCommand(SearchContext*) {
  const char* const names[] = {"bookpath", "perspath", "logpath", "tbpath"};
  char* const settings[] = {bookpath, perspath, logpath, tbpath};
  if ((IsCommandAbbreviation("logpath", CommandWord(0)) ||
       IsCommandAbbreviation("bookpath", CommandWord(0))) &&
      log_stream)
    PrintForClass(kShowAlways, "ERROR -- this must be used on command line only\n");
  // Paths may hold ';' and '/'.
  const int count = SplitIntoWords(input_line, command_words, " \t=");
  if (count < 2) {
    PrintDirect("usage:  bookpath|perspath|logpath|tbpath <path>\n");
    return 1;
  }
  int chosen = -1;
  for (int i = 0; i < 4 && chosen < 0; i++)
    if (std::strstr(CommandWord(0), names[i])) chosen = i;
  if (chosen < 0) return 1;
  const char* path = CommandWord(1);
  if (std::strchr(path, '(')) {
    const char* close = std::strchr(path, ')');
    if (!close) {
      PrintForClass(kShowAlways, "ERROR multiple paths must be enclosed in ( and )\n");
      return 1;
    }
    if (settings[chosen] == perspath) return 1;
    const std::string list(path + 1, close > path ? close : path + 1);
    SetPathSetting(settings[chosen], list.c_str());
  } else {
    SetPathSetting(settings[chosen], path);
  }
  if (settings[chosen] == tbpath) OpenTablebaseAccess(kShowAlways);
  return 1;
}
