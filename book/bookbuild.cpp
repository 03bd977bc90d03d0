/*
 * Builds a book file by an external merge sort of moves handed over one at a time, and carries out
 * the "book" option commands. Moves collect in a memory buffer that is spilled to sorted run files
 * when full; the end of the build merges those runs with what is left in memory, folds equal keys
 * into one record and filters them. The whole state of a build sits in one BookBuild, which must
 * be started first, then fed, then either finished or abandoned. A start that fails cleans up
 * after itself, while a failed add leaves the cleanup to the caller.
 */
#include "book/bookbuild.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "book/bookchoice.h"
#include "book/bookfile.h"
#include "core/board.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/files.h"
#include "core/printer.h"
#include "search/format.h"

namespace {

// A progress line holds 6000000 / 100000 = 60 marks.
constexpr int kDotRecords = 100000;
constexpr int kLineRecords = 6000000;
constexpr int kMaxPlayWeight = 127;  // the weight must leave the side bit alone
constexpr const char* kWriteFailed = "ERROR!  write failed, disk probably full.\n";

// Gives the directory for the run files: "book.bin" gives ".", "/a/book.bin" gives "/a". The root
// needs its own case, since cutting "/book.bin" before its slash would leave an empty string.
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Works at any stage of a build and more than once, because each name and handle is cleared as
// soon as it is dealt with. The stream is closed here only if WriteBook has not closed it already.
void RemoveBuildFiles(BookBuild* build) {
  for (const std::string& run : build->runs) std::remove(run.c_str());
  build->runs.clear();
  if (build->book != nullptr) std::fclose(build->book);
  build->book = nullptr;
  if (!build->temporary.empty()) std::remove(build->temporary.c_str());
  build->temporary.clear();
}

// Creates the temporary book beside the output, with the mode the output has (or a
// new file's mode).
bool CreateTemporaryBook(BookBuild* build) {
  const std::string& output = build->options.output_path;
  std::string name = output + ".XXXXXX";
  // mkstemp fills in the X's inside `name`, so the name is stored only after the call. Being in
  // the output's directory keeps both on one file system, which rename needs.
  int descriptor = mkstemp(name.data());
  if (descriptor < 0) return false;
  build->temporary = name;
  struct stat existing;
  mode_t mode;
  if (stat(output.c_str(), &existing) == 0) {
    // mkstemp makes the file private to its owner, so the mode has to be set by hand. The mask
    // 07777 drops the file type bits that st_mode also holds.
    mode = existing.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, hence the second call to put it back. A umask of
    // 022 gives 0666 & ~022 = 0644.
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(descriptor, mode) != 0) {
    // The book stays readable by its owner; nothing is lost.
  }
  build->book = fdopen(descriptor, "wb+");
  if (build->book == nullptr) {
    // Without a stream the descriptor is still ours to close. The file itself is removed by the
    // caller, through `temporary`.
    close(descriptor);
    return false;
  }
  // The buffer must outlive the stream, so it is static; it is therefore shared, and only one
  // build can have its book open at a time. setvbuf has to come before any other operation on the
  // stream.
  static char buffer[1 << 20];
  std::setvbuf(build->book, buffer, _IOFBF, sizeof buffer);
  return true;
}

// Sorts the full buffer into a run file; false after the failure's message.
bool WriteFullRun(BookBuild* build) {
  std::string path;
  int status = WriteSortRun(DirectoryOf(build->options.output_path), build->buffer.get(), build->used, &path);
  // Recorded whatever the status, so that a run that was created but not completed is still
  // deleted at cleanup.
  if (!path.empty()) build->runs.push_back(path);
  build->used = 0;
  if (status == 1) PrintDirect("ERROR.  unable to open sort output file\n");
  if (status == 2) PrintForClass(kShowAlways, "%s", kWriteFailed);
  return status == 0;
}

// `count` is a running total that must pass through every multiple of 100000 for its mark to
// appear. At 6000000 the line ends with " (6000k)".
void ShowProgress(int count, char mark) {
  if (count % kDotRecords != 0) return;
  std::putchar(mark);
  if (count % kLineRecords == 0) std::printf(" (%dk)\n", count / 1000);
  std::fflush(stdout);
}

// Everything gathered about one key while its sort records go by. Wins and losses are from the
// mover's view; `flags` has the layout of a book record, status bits in the high byte and a
// starter book's play weight below.
struct MergedKey {
  uint64_t key = 0;
  int64_t occurrences = 0;
  uint32_t flags = 0;
  int wins = 0, losses = 0;
};

// The top bit of side_and_weight is the mover and the low seven are the weight: 133 is White with
// weight 5. A game won by Black is thus a loss for a White mover and a win for a Black one, and a
// draw counts as neither. Starter weights are ORed, not added, so 4 and 1 give 5 but 4 and 4 stay
// 4.
void AddToKey(MergedKey* current, const BookSortRecord& record, bool starter) {
  current->occurrences++;
  current->flags |= static_cast<uint32_t>(record.move_flags) << 24;
  if (starter) current->flags |= record.side_and_weight & 127;
  const int mover_is_white = record.side_and_weight >> 7;
  if (record.move_flags & kResultWhiteWon) (mover_is_white ? current->wins : current->losses)++;
  if (record.move_flags & kResultBlackWon) (mover_is_white ? current->losses : current->wins)++;
}

// Writes the finished key as a record unless a filter drops it.
void FinishKey(const MergedKey& current, const BookBuildOptions& options, BookFileWriter* writer,
               BookBuildCounts* counts) {
  // A minplay of 0 or 1 drops nothing, since a key has at least one occurrence. A key dropped here
  // is not tested for wins, so it adds to one discard counter only.
  if (current.occurrences < options.minplay) {
    counts->discarded_minplay++;
    return;
  }
  // With winlose 0.5, 10 losses need at least 5 wins: 4 wins are dropped (5 > 4), 5 are kept. The
  // default 0 drops nothing.
  if (current.losses * options.winlose > current.wins) {
    counts->discarded_winlose++;
    return;
  }
  BookRecord record;
  record.book_key = current.key;
  record.flags_and_count = PackBookFlagsAndCount(current.flags, current.occurrences, options.starter);
  record.learned_value = 0.0f;
  record.cap_value = kNoCapValue;
  AddBookRecord(writer, record);
  counts->unique++;
}

// Merges the runs into the book file. 0 done, 1 a run could not be read, 2 a write failed.
int MergeIntoBook(BookMerge* merge, const BookBuildOptions& options, BookFileWriter* writer,
                  BookBuildCounts* counts) {
  // The loop runs one record ahead: `record` already holds the first move of the next key when a
  // key is finished. An input without records is a success unless the merge reports a failure.
  BookSortRecord record;
  if (!ReadNextMergedRecord(merge, &record)) return merge->failed ? 1 : 0;
  int merged = 0;
  for (bool more = true; more;) {
    MergedKey current;
    current.key = record.book_key;
    // The slot is the top 15 bits of the key, so keys in ascending order also visit the slots in
    // ascending order.
    OpenBookSlot(writer, BookSlotOfKey(current.key));
    do {
      AddToKey(&current, record, options.starter);
      ShowProgress(++merged, '.');
      // This overwrites `record`, which is why the key was copied to `current` first. Equal keys
      // must arrive next to each other, or they would end up as separate records.
      more = ReadNextMergedRecord(merge, &record);
    } while (more && record.book_key == current.key);
    FinishKey(current, options, writer, counts);
    if (writer->failed) return 2;
  }
  // The reader answers false both at the end and on an error; only `failed` tells them apart.
  return merge->failed ? 1 : 0;
}

// Writes the book: the runs are merged (in passes when there are many) into the
// temporary file, which is flushed to disk. False after the failure's message.
bool WriteBook(BookBuild* build, int* longest) {
  int reduced =
      ReduceSortRuns(DirectoryOf(build->options.output_path), &build->runs, build->options.merge_fan_in);
  if (reduced == 1) PrintDirect("ERROR.  unable to open sort output file\n");
  if (reduced == 2) PrintForClass(kShowAlways, "%s", kWriteFailed);
  if (reduced == 3) PrintDirect("ERROR.  unable to read a sort file\n");
  if (reduced != 0) return false;
  BookMerge merge;
  // The records still in the buffer join the merge beside the run files, so the buffer must stay
  // allocated until the merge is closed.
  if (!OpenBookMerge(&merge, build->runs, build->buffer.get(), build->used)) {
    PrintDirect("unable to open sort files, may be too many files open.\n");
    return false;
  }
  BookFileWriter writer;
  StartBookFile(&writer, build->book);
  int merged = MergeIntoBook(&merge, build->options, &writer, &build->counts);
  // Closed before the result is looked at, so the failure returns below need not do it.
  CloseBookMerge(&merge);
  if (merged == 1) {
    PrintDirect("ERROR.  unable to read a sort file\n");
    return false;
  }
  // The file is finished only after a complete merge; a result of 2 skips both steps and falls
  // through to the write message below.
  bool written = merged == 0 && FinishBookFile(&writer) && fsync(fileno(build->book)) == 0;
  // fclose stands first so that it runs even after a failure, and its own result counts, as
  // buffered data may fail to be written only now. The handle is then cleared to keep
  // RemoveBuildFiles from closing it twice.
  written = std::fclose(build->book) == 0 && written;
  build->book = nullptr;
  if (!written) PrintForClass(kShowAlways, "%s", kWriteFailed);
  *longest = writer.longest_cluster;
  return written;
}

void PrintBuildReport(const BookBuild& build, int longest) {
  const BookBuildCounts& counts = build.counts;
  const BookBuildOptions& options = build.options;
  PrintForClass(kShowAlways, "\n\nparsed %d moves (%d games).\n", counts.parsed, counts.games);
  PrintForClass(kShowAlways, "found %d errors during parsing.\n", counts.errors);
  PrintForClass(kShowAlways, "discarded %d moves (maxply=%d).\n", counts.discarded_maxply, options.maxply);
  PrintForClass(kShowAlways, "discarded %d moves (minplayed=%d).\n", counts.discarded_minplay,
                options.minplay);
  // Turns the factor back into the percentage that was typed: 0.5 prints as 50.0%.
  PrintForClass(kShowAlways, "discarded %d moves (win/lose=%.1f%%).\n", counts.discarded_winlose,
                options.winlose * 100);
  PrintForClass(kShowAlways, "book contains %d unique positions.\n", counts.unique);
  PrintForClass(kShowAlways, "deepest book line was %d plies.\n", counts.deepest);
  PrintForClass(kShowAlways, "longest cluster of moves was %d.\n", longest);
  PrintForClass(kShowAlways, "time used:  %s cpu  ",
                FormatClockColumn(static_cast<unsigned>(GetClockTime(0) - build.cpu_start)));
  PrintForClass(kShowAlways, "  %s elapsed.\n",
                FormatClockColumn(static_cast<unsigned>(GetClockTime(1) - build.wall_start)));
}

// The starter book handles; the active one may share its FILE with another.
FILE** const kStarterBookHandles[] = {&books_bin_file, &bookc_bin_file, &active_starter_book};
// Must match the number of entries in kStarterBookHandles; it also sizes the `replaced` array.
constexpr int kStarterBookHandleCount = 3;

// Opens the rebuilt output again for each starter handle that was open on the file it
// replaced (found before the rename), so they read the new book; handles that shared
// a FILE share the new one. A book that cannot be opened leaves its handles empty.
void ReopenStarterBooks(const std::string& output, bool (&replaced)[kStarterBookHandleCount]) {
  for (int i = 0; i < kStarterBookHandleCount; i++) {
    if (!replaced[i]) continue;
    // If books_bin_file and active_starter_book share a FILE, the pass for the first gives both
    // the new stream and clears both marks. The old FILE is then closed once, after the last
    // comparison with it.
    FILE* const old = *kStarterBookHandles[i];
    FILE* const fresh = std::fopen(output.c_str(), "rb");
    if (fresh == nullptr) PrintForClass(kShowAlways, "unable to open book file [%s].\n", output.c_str());
    for (int j = i; j < kStarterBookHandleCount; j++) {
      if (!replaced[j] || *kStarterBookHandles[j] != old) continue;
      *kStarterBookHandles[j] = fresh;
      replaced[j] = false;
    }
    std::fclose(old);
  }
}

// The built file replaces the output and becomes the main book; every starter book
// open on the old output reads the new one.
bool InstallBook(BookBuild* build) {
  const std::string& output = build->options.output_path;
  // Must be worked out while the output path still names the old file; after the rename the open
  // handles would no longer match it.
  bool replaced[kStarterBookHandleCount];
  for (int i = 0; i < kStarterBookHandleCount; i++)
    replaced[i] = IsSameFile(output.c_str(), *kStarterBookHandles[i]);
  if (std::rename(build->temporary.c_str(), output.c_str()) != 0) {
    PrintForClass(kShowAlways, "ERROR!  unable to rename %s to %s\n", build->temporary.c_str(),
                  output.c_str());
    return false;
  }
  // The temporary name no longer exists, so cleanup has nothing of the book left to remove. The
  // old main book is closed only from here on, which keeps it in use when the rename fails.
  build->temporary.clear();
  if (book_bin_file != nullptr) std::fclose(book_bin_file);
  book_bin_file = std::fopen(output.c_str(), "rb+");
  if (book_bin_file == nullptr)
    PrintForClass(kShowAlways, "unable to open book file [%s].\n", output.c_str());
  ReopenStarterBooks(output, replaced);
  return true;
}

// The board was the build's: the game starts again from the standard start position.
void RestoreStartPosition(SearchContext* ctx) {
  start_fen[0] = '\0';
  SetUpStartPosition(&ctx->ply_state[0]);
}

// Each call replaces one mask and takes its bits out of the other, so a mark is never left in
// both: accepting "!" sets accept to 0x08 and clears 0x08 in reject. A text without marks sets the
// chosen mask to 0 and leaves the other alone.
void SetBookMask(int nwords, char** words) {
  if (nwords < 4) {
    PrintDirect("usage:  book mask accept|reject value\n");
    return;
  }
  if (std::strcmp(words[2], "accept") == 0) {
    book_mark_accept = ParseAnnotationMarks(words[3]);
    book_mark_reject &= ~book_mark_accept;
  } else if (std::strcmp(words[2], "reject") == 0) {
    book_mark_reject = ParseAnnotationMarks(words[3]);
    book_mark_accept &= ~book_mark_reject;
  }
}

// Serves "random", "trigger" and "width"; the caller lets only these through, so the last branch
// is width. A word that is no number reads as 0.
void SetBookNumber(int nwords, char** words) {
  const char* option = words[1];
  if (nwords < 3) {
    PrintDirect(("usage:  book " + std::string(option) + " <n>\n").c_str());
    return;
  }
  const int n = std::atoi(words[2]);
  if (std::strcmp(option, "random") == 0) {
    book_pick_random = n;
    PrintForClass(kShowAlways, "%s",
                  n == 0   ? "play best book line after search.\n"
                  : n == 1 ? "choose from book moves randomly (using weights.)\n"
                           : "valid options are 0-1.\n");
  } else if (std::strcmp(option, "trigger") == 0) {
    book_trigger_count = n;
    PrintForClass(kShowAlways, "search book moves if the most popular was not played\n");
    PrintForClass(kShowAlways, "at least %d times.\n", n);
  } else {
    // A negative width would consider a candidate before the first.
    book_width = std::max(n, 0);
    PrintForClass(kShowAlways, "choose from %d best moves.\n", book_width);
  }
}

}  // namespace

int ParseAnnotationMarks(const char* text) {
  int marks = 0;
  for (const char* p = text; *p; p++) {
    if (*p == '?') {
      marks |= p[1] == '?' ? kMarkBlunder : kMarkMistake;
      if (p[1] == '?') p++;
    } else if (*p == '!') {
      marks |= p[1] == '!' ? kMarkBrilliant : kMarkGood;
      if (p[1] == '!') p++;
    } else if (*p == '=') {
      marks |= kMarkEqual;
    }
  }
  return marks;
}

void RunBookCommand(SearchContext* /*ctx*/, int nwords, char** words) {
  const char* option = nwords > 1 ? words[1] : "";
  if (std::strcmp(option, "off") == 0) {
    CloseBookFiles();
    PrintForClass(kShowAlways, "book file disabled.\n");
  } else if (std::strcmp(option, "on") == 0) {
    // A main book that is already open stays as it is, without a message.
    if (book_bin_file == nullptr && OpenBookFiles(kShowAlways))
      PrintForClass(kShowAlways, "book file enabled.\n");
  } else if (std::strcmp(option, "mask") == 0) {
    SetBookMask(nwords, words);
  } else if (std::strcmp(option, "random") == 0 || std::strcmp(option, "trigger") == 0 ||
             std::strcmp(option, "width") == 0) {
    SetBookNumber(nwords, words);
  } else {
    PrintDirect("usage:  book [option] [filename] [maxply] [minplay]\n");
  }
}

bool ParseBookCreateWords(int nwords, char** words, BookBuildOptions* options) {
  if (nwords < 4) {
    PrintDirect("usage:  <binfile> create <pgn-filename> ");
    PrintDirect("maxply [minplay] [win/lose %]\n");
    return false;
  }
  options->output_path = words[0];
  // The ending is added before the starter test, which looks for "book.bin": "book" becomes
  // "book.bin", a normal book, while "books" becomes "books.bin", a starter book. "mybook" also
  // counts as normal, since "mybook.bin" contains the text.
  if (options->output_path.find(".bin") == std::string::npos) options->output_path += ".bin";
  options->starter = options->output_path.find("book.bin") == std::string::npos;
  options->pgn_path = words[2];
  options->maxply = std::atoi(words[3]);
  options->minplay = nwords > 4 ? std::atoi(words[4]) : 0;
  // The word is a percentage: "50" becomes 0.5.
  options->winlose = nwords > 5 ? std::atof(words[5]) * 0.01 : 0.0;
  return true;
}

// Expects a newly made BookBuild, as the counts, the fill level and the run list are not reset
// here.
bool StartBookBuild(BookBuild* build, const BookBuildOptions& options) {
  build->options = options;
  if (!CreateTemporaryBook(build)) {
    PrintDirect(("unable to open " + options.output_path + " for write.\n").c_str());
    RemoveBuildFiles(build);
    return false;
  }
  build->buffer.reset(new (std::nothrow) BookSortRecord[options.run_capacity]);
  if (!build->buffer) {
    // std::exit does not destroy the caller's local objects, so the temporary file has to be
    // removed by hand before it.
    RemoveBuildFiles(build);
    PrintDirect("Unable to malloc() sort buffer, aborting\n");
    std::exit(1);
  }
  PrintDirect("parsing pgn move file (100k moves/dot)\n");
  build->cpu_start = GetClockTime(0);
  build->wall_start = GetClockTime(1);
  start_fen[0] = '\0';
  return true;
}

bool AddBookMove(BookBuild* build, uint64_t key, int move_flags, int side, int weight) {
  // There is always room on entry, because a buffer that becomes full is emptied below before the
  // call returns. This needs a run_capacity of at least 1.
  BookSortRecord& record = build->buffer[build->used++];
  record.book_key = key;
  record.move_flags = static_cast<uint8_t>(move_flags);
  // White with weight 5 is stored as 133; a weight of 300 is cut to 127, as a larger value would
  // spill into the side bit.
  record.side_and_weight = static_cast<uint8_t>(128 * side + std::clamp(weight, 0, kMaxPlayWeight));
  build->counts.parsed++;
  if (build->used == build->options.run_capacity) {
    if (!WriteFullRun(build)) return false;
    // The mark waits for the next progress step and then goes back to a dot.
    build->progress_mark = 'S';
  }
  if (build->counts.parsed % kDotRecords == 0) {
    ShowProgress(build->counts.parsed, build->progress_mark);
    build->progress_mark = '.';
  }
  return true;
}

int FinishBookBuild(SearchContext* ctx, BookBuild* build) {
  // The last run stays in memory for the merge.
  std::sort(build->buffer.get(), build->buffer.get() + build->used,
            [](const BookSortRecord& a, const BookSortRecord& b) { return CompareSortRecords(&a, &b) < 0; });
  PrintDirect("S  <done>\n");
  if (build->counts.parsed == 0) {
    PrintForClass(kShowAlways, "ERROR - empty input PGN file\n");
    AbandonBookBuild(ctx, build);
    return 0;
  }
  // A buffer that still holds records counts as one more sorted file: three runs and a remainder
  // show as 4.
  std::printf("merging sorted files (%d) (100k/dot)\n",
              static_cast<int>(build->runs.size()) + (build->used > 0));
  std::fflush(stdout);
  int longest = 0;
  // Installing is tried only after a complete write, so a partial book never replaces the output.
  if (!WriteBook(build, &longest) || !InstallBook(build)) {
    AbandonBookBuild(ctx, build);
    return 0;
  }
  build->buffer.reset();
  RemoveBuildFiles(build);
  PrintBuildReport(*build, longest);
  RestoreStartPosition(ctx);
  return 1;
}

void AbandonBookBuild(SearchContext* ctx, BookBuild* build) {
  build->buffer.reset();
  RemoveBuildFiles(build);
  RestoreStartPosition(ctx);
}
