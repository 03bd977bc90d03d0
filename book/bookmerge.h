// The sorting half of book building: the 10-byte sort records of the game moves,
// sorted runs in temporary files, the k-way merge of the runs (in passes of at most
// `fan_in` files when there are more), and the writer that lays the merged records
// out as a book file. Every file write is checked; a failure is answered, never
// ignored, and temporary files are removed by their owner on every path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "book/bookfile.h"

struct __attribute__((packed)) BookSortRecord {
  uint64_t book_key;
  uint8_t move_flags;       // the move's marks in this game OR the game's result bit
  uint8_t side_and_weight;  // 128 when White moved, plus the play weight 0..127
};
static_assert(sizeof(BookSortRecord) == 10);

inline constexpr int kSortRecordBytes = 10;

// -1, 0 or 1 by unsigned key: the order of the runs.
int CompareSortRecords(const BookSortRecord* a, const BookSortRecord* b);

// Sorts `records` and writes them to a new temporary file "sort.XXXXXX" in `directory`;
// its name goes to `path` (also on failure, when the file was created). Answers 0 when
// done, 1 when the file cannot be created, 2 when a write fails.
int WriteSortRun(const std::string& directory, BookSortRecord* records, size_t count, std::string* path);

// The merge of sorted runs: files on disk and at most one sorted run still in memory.
struct SortRunReader {
  FILE* file = nullptr;
  const BookSortRecord* memory = nullptr;  // the run in memory, or null
  size_t memory_left = 0;
  std::vector<BookSortRecord> buffer;  // the next records of a file run
  size_t cursor = 0;
};

struct BookMerge {
  std::vector<SortRunReader> runs;
  std::vector<std::pair<uint64_t, int>> heap;  // current key and run, smallest first
  bool failed = false;                         // a run file could not be opened or read
};

// Opens the run files (and the memory run, when `memory_count` > 0) for merging.
// False when a file cannot be opened.
bool OpenBookMerge(BookMerge* merge, const std::vector<std::string>& paths, const BookSortRecord* memory,
                   size_t memory_count);

// The next record of the merge, smallest key first (the lower run on equal keys);
// false once every run is exhausted or a read failed (merge->failed).
bool ReadNextMergedRecord(BookMerge* merge, BookSortRecord* out);

void CloseBookMerge(BookMerge* merge);

// Merges groups of run files into new runs until at most `fan_in` - 1 are left (room
// for the memory run). Merged files are removed and replaced in `paths`; every file
// created stays listed in `paths` for its owner to remove. Answers as WriteSortRun,
// or 3 when a run file cannot be read.
int ReduceSortRuns(const std::string& directory, std::vector<std::string>* paths, int fan_in);

// The flags_and_count word of a merged key: its status bits and, in a main book, the
// number of its records, held at the largest count the 24 bits can show.
uint32_t PackBookFlagsAndCount(uint32_t flags, int64_t occurrences, bool starter);

// Lays out a book file from records in ascending key order: the clusters after the
// index, one per slot, then the trailer and the index.
struct BookFileWriter {
  FILE* file = nullptr;
  std::vector<int32_t> index;
  long end = kBookClusterStart;        // where the next cluster begins
  int slot = -1;                       // slot of the open cluster; -1 none
  std::vector<unsigned char> cluster;  // encoded records of the open cluster
  int cluster_count = 0;
  int longest_cluster = 0;
  bool failed = false;  // a write failed
};

void StartBookFile(BookFileWriter* writer, FILE* file);

// Opens the cluster of `slot` unless it is open already: a slot keeps its cluster (with
// a count of 0) even when none of its keys is written.
void OpenBookSlot(BookFileWriter* writer, int slot);

// Appends a record to the open cluster.
void AddBookRecord(BookFileWriter* writer, const BookRecord& record);

// Writes the last cluster, the trailer and the index, and flushes; false when any write
// of the book failed.
bool FinishBookFile(BookFileWriter* writer);
