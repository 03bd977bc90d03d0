/*
 * Sizes the hash tables and the tablebase cache, sets the path strings and controls the log, with
 * a handler per group of commands. Size words go through one parser; the two hash commands turn
 * the byte count into a power-of-two entry count, while the cache takes its bytes as given. The
 * cache block is global state shared by "cache", "egtb" and "tbpath", and replacing it frees the
 * old one, so the new block must be attached afterwards. The path and log handlers split
 * input_line again with fewer delimiters, which overwrites the words the interpreter made. The
 * handlers answer kCommandDone even after a usage or error message.
 */
#include "interface/cmd_tables.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "book/poslearn.h"
#include "core/board.h"
#include "core/files.h"
#include "core/printer.h"
#include "core/words.h"
#include "interface/cmd_protocol.h"
#include "interface/commands.h"
#include "interface/display.h"
#include "interface/game.h"
#include "interface/input.h"
#include "interface/startup.h"
#include "search/hash.h"
#include "tablebase/cache.h"
#include "tablebase/decode.h"
#include "tablebase/probe.h"
#include "tablebase/register.h"

// Before the first allocation this is the size to ask for; afterwards it is the size of the block
// held, 0 when even the default could not be had.
int tb_cache_bytes = 1048576;
void* tb_cache_buffer = nullptr;
int tablebases_initialised = 0;
int adaptive_nps = 0;
int64_t adaptive_hash_min = 0;
int64_t adaptive_hash_max = 0;
int64_t adaptive_pawn_hash_min = 0;
int64_t adaptive_pawn_hash_max = 0;

// Letters count wherever they stand in the word: "64k" gives 65536, "1km" gives 1024 * 1048576 =
// 1073741824. A word that does not start with a number gives 0, which the hash commands then
// refuse as too small.
int64_t ParseTableSize(const char* word) {
  int64_t size = std::strtoll(word, nullptr, 10);
  // Sizes beyond the range saturate: they fail as any size too large to allocate.
  const int64_t limit = size < 0 ? INT64_MIN : INT64_MAX;
  // On overflow the builtin still stores the wrapped product in size, so the limit has to be put
  // back. A saturated value overflows again at the "M" step and stays at the limit.
  if (std::strpbrk(word, "Kk") && __builtin_mul_overflow(size, 1024, &size)) size = limit;
  if (std::strpbrk(word, "Mm") && __builtin_mul_overflow(size, 1048576, &size)) size = limit;
  return size;
}

// With room for 1000 entries the loop passes 2, 4, ... 512 and stops at 1024, giving 9 bits, or
// 512 entries. Room for 0 or 1 entry gives 0 bits. The cap of 62 keeps the shift from reaching
// 2^63, which an int64_t cannot hold.
int CountTableBits(int64_t bytes, int entry_bytes) {
  const int64_t wanted = bytes / entry_bytes;
  int bits = 0;
  while (bits < 62 && (int64_t{2} << bits) <= wanted) bits++;
  return bits;
}

namespace {

constexpr int kTransEntryBytes = sizeof(TranspositionBucket);
constexpr int kPawnEntryBytes = sizeof(PawnCacheEntry);

// Works from the current bucket count and not from the request, so the figure can be below the
// size typed: the count was rounded down to a power of two.
void ReportHashSize() {
  PrintForClass(kShowGeneral, "hash table memory = %s bytes.\n",
                FormatMemorySize(static_cast<uint64_t>(tt_bucket_count) * kTransEntryBytes, 1));
}

void ReportPawnHashSize() {
  PrintForClass(kShowGeneral, "pawn hash table memory = %s bytes.\n",
                FormatMemorySize(static_cast<uint64_t>(pawn_tt_entry_count) * kPawnEntryBytes, 1));
}

}  // namespace

int RunHashCommand(SearchContext*) {
  if (command_word_count < 2) {
    ReportHashSize();
    return kCommandDone;
  }
  const int64_t size = ParseTableSize(CommandWord(1));
  if (size < 48 * 1024) {
    PrintDirect("ERROR.  Minimum hash table size is 48K bytes.\n");
    return kCommandDone;
  }
  if (!AllocateTransTable(CountTableBits(size, kTransEntryBytes)))
    PrintDirect("malloc() failed, not enough memory.\n");
  // A new table starts empty, as after a wipe: its memory holds nothing of ours.
  WipeHashTables();
  // Must follow the wipe, which would otherwise clear the positions just seeded.
  SeedHashFromPositionFile();
  ReportHashSize();
  return kCommandDone;
}

int RunHashpCommand(SearchContext*) {
  if (command_word_count < 2) {
    ReportPawnHashSize();
    return kCommandDone;
  }
  const int64_t size = ParseTableSize(CommandWord(1));
  if (size < 16 * 1024) {
    PrintDirect("ERROR.  Minimum pawn hash table size is 16K bytes.\n");
    return kCommandDone;
  }
  // The new entries are zero-filled: cleared as a wipe clears them.
  if (!AllocatePawnTable(CountTableBits(size, kPawnEntryBytes))) PrintDirect("malloc() failed, not enough memory.\n");
  ReportPawnHashSize();
  return kCommandDone;
}

int RunAdaptiveCommand(SearchContext*) {
  // Six words: the command, the speed and four bounds.
  if (command_word_count != 6) {
    PrintDirect("usage:  adaptive NPS min max\n");
    return kCommandDone;
  }
  const char* speed = CommandWord(1);
  double nps = std::atof(speed);
  if (std::strpbrk(speed, "Kk")) nps *= 1000;
  if (std::strpbrk(speed, "Mm")) nps *= 1000000;
  // The negated test also sends a NaN to 0. The cap comes before the cast because converting a
  // double beyond the range of int is undefined. "2.5M" gives 2500000; the speed letters are
  // decimal, unlike those of the size words.
  adaptive_nps = !(nps > 0) ? 0 : nps >= INT_MAX ? INT_MAX : static_cast<int>(nps);
  // The order here is the order of the typed words 2 to 5.
  int64_t* const bounds[] = {&adaptive_hash_min, &adaptive_hash_max, &adaptive_pawn_hash_min, &adaptive_pawn_hash_max};
  for (int i = 0; i < 4; i++) {
    const int64_t size = ParseTableSize(CommandWord(2 + i));
    *bounds[i] = size > 0 ? size : 0;
  }
  // One value per print: FormatMemorySize reuses its text, so two calls in one argument list would
  // show the same number twice.
  PrintForClass(kShowGeneral, "adaptive estimated NPS =  %s\n", FormatMemorySize(static_cast<uint64_t>(adaptive_nps), 0));
  PrintForClass(kShowGeneral, "adaptive minimum hsize =  %s\n", FormatMemorySize(adaptive_hash_min, 1));
  PrintForClass(kShowGeneral, "adaptive maximum hsize =  %s\n", FormatMemorySize(adaptive_hash_max, 1));
  PrintForClass(kShowGeneral, "adaptive minimum psize =  %s\n", FormatMemorySize(adaptive_pawn_hash_min, 1));
  PrintForClass(kShowGeneral, "adaptive maximum psize =  %s\n", FormatMemorySize(adaptive_pawn_hash_max, 1));
  return kCommandDone;
}

namespace {

constexpr int kDefaultTbCacheBytes = 1048576;

// A cache block of `size` bytes in tb_cache_buffer, or null; sizes beyond an int fail.
bool AllocateTbCacheBlock(int64_t size) {
  // The old block goes first, even when the size is then refused, so after a failure the pointer
  // is null and the caller has to supply another block.
  std::free(tb_cache_buffer);
  tb_cache_buffer = nullptr;
  if (size < 0 || size > INT32_MAX) return false;
  // malloc(0) may return null, which would look like a failure; a size of 0 therefore takes one
  // byte.
  tb_cache_buffer = std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
  return tb_cache_buffer != nullptr;
}

// Sets the size together with the block: if this allocation fails too, the pair is null and 0.
void UseDefaultTbCacheBlock() {
  tb_cache_bytes = AllocateTbCacheBlock(kDefaultTbCacheBytes) ? kDefaultTbCacheBytes : 0;
}

// Reads the tablebase directories again and reports what was found; with tables, gives
// the cache its memory (allocated on first use, the failure reported with
// `failure_class`).
void OpenTablebaseAccess(int failure_class) {
  tablebase_men_limit = InitTablebases(tbpath);
  PrintForClass(kShowGeneral, "%d piece tablebase files found\n", tablebase_men_limit);
  // Rounds up to whole kilobytes: 1025 bytes print as 2kb.
  if (tb_bytes_allocated)
    PrintForClass(kShowGeneral, "%dkb of RAM used for TB indices and decompression tables\n",
                  static_cast<int>((tb_bytes_allocated + 1023) / 1024));
  // Without tables tablebases_initialised is not set, so a later "egtb" searches the directories
  // again.
  if (!tablebase_men_limit) return;
  // A block already held is kept when the path changes; only a missing one is allocated.
  if (!tb_cache_buffer && !AllocateTbCacheBlock(tb_cache_bytes)) {
    PrintForClass(failure_class, "ERROR  EGTB cache malloc failed\n");
    UseDefaultTbCacheBlock();
  }
  AttachTbCacheBuffer(tb_cache_buffer, tb_cache_bytes);
  tablebases_initialised = 1;
}

// A path setting holds 127 characters; a longer path is not cut but refused.
int ReportPathTooLong() {
  PrintForClass(kShowAlways, "ERROR -- a path holds at most %d characters; this one is not used\n", kPathSize - 1);
  return kCommandDone;
}

}  // namespace

int RunCacheCommand(SearchContext*) {
  // Without a size, as "hash": the size in use is reported and nothing changes.
  if (command_word_count < 2) {
    PrintForClass(kShowGeneral, "EGTB cache memory = %s bytes.\n", FormatMemorySize(tb_cache_bytes, 1));
    return kCommandDone;
  }
  const int64_t size = ParseTableSize(CommandWord(1));
  // "cache 2048M" is 2^31 bytes, one more than an int32 holds, so it fails here and the default
  // size is used.
  if (AllocateTbCacheBlock(size)) {
    tb_cache_bytes = static_cast<int>(size);
  } else {
    PrintForClass(2095, "ERROR:  unable to malloc specified cache size, using default\n");
    UseDefaultTbCacheBlock();
  }
  PrintForClass(kShowGeneral, "EGTB cache memory = %s bytes.\n", FormatMemorySize(tb_cache_bytes, 1));
  // Needed after success and fallback alike, because the block attached before has been freed.
  AttachTbCacheBuffer(tb_cache_buffer, tb_cache_bytes);
  return kCommandDone;
}

int RunEgtbCommand(SearchContext* ctx) {
  // The first use only opens the tables; a number typed with it is not read. Later a bare "egtb"
  // prints the tablebase line and a number sets the men limit.
  if (!tablebases_initialised) {
    PrintForClass(kShowGeneral, "EGTB access enabled\n");
    PrintForClass(kShowGeneral, "using tbpath=%s\n", tbpath);
    OpenTablebaseAccess(kShowGeneral);
    return kCommandDone;
  }
  if (command_word_count == 1) {
    PrintTablebaseLine(ctx, wtm);
  } else if (command_word_count == 2) {
    const int n = std::atoi(CommandWord(1));
    tablebase_men_limit = n < 5 ? n : 5;  // six men only from the initialisation
  }
  return kCommandDone;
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
    return kCommandDone;
  }
  int chosen = -1;
  // The row in the command table accepts abbreviations, but a setting is chosen only when its full
  // name occurs in the typed word; "tbp" gets this far and changes nothing.
  for (int i = 0; i < 4 && chosen < 0; i++)
    if (std::strstr(CommandWord(0), names[i])) chosen = i;
  if (chosen < 0) return kCommandDone;
  const char* path = CommandWord(1);
  // The length is measured on the raw line. 127 characters plus the terminator fill the setting,
  // so 128 is already refused.
  if (MeasureWord(input_line, 1, " \t=") >= kPathSize) return ReportPathTooLong();
  if (std::strchr(path, '(')) {
    const char* close = std::strchr(path, ')');
    if (!close) {
      PrintForClass(kShowAlways, "ERROR multiple paths must be enclosed in ( and )\n");
      return kCommandDone;
    }
    // The comparison is of array addresses, not of text: it asks which setting was chosen. A list
    // in parentheses is ignored for perspath.
    if (settings[chosen] == perspath) return kCommandDone;
    // Keeps what lies between the parentheses: "(a;b)" stores "a;b". When ')' is the first
    // character the range is made empty, since its end would otherwise lie before its start.
    const std::string list(path + 1, close > path ? close : path + 1);
    if (!SetPathSetting(settings[chosen], list.c_str())) return ReportPathTooLong();
  } else if (!SetPathSetting(settings[chosen], path)) {
    return ReportPathTooLong();
  }
  if (settings[chosen] == tbpath) OpenTablebaseAccess(kShowAlways);
  return kCommandDone;
}

namespace {

// Writes the last `count` lines of the log file to `out`.
void WriteLogTail(FILE* log, long count, FILE* out) {
  std::deque<std::string> kept;
  std::string line;
  while (ReadFileLine(log, &line)) {
    kept.push_back(line);
    // Holds at most `count` lines in memory, however long the log is. Of five lines with count 2,
    // the fourth and fifth remain; a count of zero or less keeps none.
    if (static_cast<long>(kept.size()) > count) kept.pop_front();
  }
  for (const std::string& text : kept) std::fprintf(out, "%s\n", text.c_str());
}

void ShowLogTail(const char* count_word, const char* output_name) {
  char* end = nullptr;
  const long count = std::strtol(count_word, &end, 10);
  // No digits were read. Text after the number is accepted, so "10x" counts as 10.
  if (end == count_word) {
    PrintDirect("usage:  log on|off|n [filename]\n");
    return;
  }
  if (log_stream == nullptr) {
    PrintDirect("no log file is open.\n");
    return;
  }
  if (output_name[0] != '\0' && RefuseWritingEngineFile(output_name)) return;
  // The log is read through a second stream, which sees only what the first has handed to the
  // system.
  std::fflush(log_stream);
  // The log as it was opened, whatever logpath says since; a file put in its place is
  // not the log.
  const char* name = log_file_name.c_str();
  FILE* log = IsSameFile(name, log_stream) ? std::fopen(name, "rb") : nullptr;
  if (log == nullptr) {
    std::printf("unable to read %s.\n", name);
    std::fflush(stdout);
    return;
  }
  // Opening with "wb" empties an existing file, so it waits until the log itself has been opened.
  FILE* out = output_name[0] != '\0' ? std::fopen(output_name, "wb") : stdout;
  if (out == nullptr) {
    std::printf("unable to open %s for write.\n", output_name);
    std::fflush(stdout);
    std::fclose(log);
    return;
  }
  WriteLogTail(log, count, out);
  std::fclose(log);
  // Buffered text may reach the disk only at the close, so a failed write can first show here.
  // Standard output is left open.
  if (out != stdout && !CloseWrittenFile(out)) ReportFailedWrite(output_name);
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
  } else if (!RefuseLongFileName("log", 2, " \t=")) {
    ShowLogTail(CommandWord(1), CommandWord(2));
  }
  return kCommandDone;
}
