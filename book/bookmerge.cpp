/*
 * Sorts book records into temporary run files, merges the runs by key and lays records out as an
 * indexed book file. Each run is read through a small buffer or straight from memory, while a heap
 * holds the current key of every run that still has records. Handing out a record moves its run on
 * and puts the run's next key back into the heap. The writer collects one cluster at a time and
 * writes the index last, because offsets are known only after the clusters are placed. Write
 * errors gather in its `failed` flag until the final answer.
 */
#include "book/bookmerge.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kMergeBufferRecords = 1000;
constexpr size_t kRunWriteChunk = 65536;  // records encoded per write of a run

// The key goes out lowest byte first whatever the machine's byte order, so key 0x0102 starts with
// bytes 02 01. DecodeSortRecord must mirror this layout.
void EncodeSortRecord(const BookSortRecord& record, unsigned char* bytes) {
  const uint64_t key = record.book_key;
  for (int i = 0; i < 8; i++) bytes[i] = static_cast<unsigned char>(key >> (8 * i));
  bytes[8] = record.move_flags;
  bytes[9] = record.side_and_weight;
}

BookSortRecord DecodeSortRecord(const unsigned char* bytes) {
  uint64_t key = 0;
  for (int i = 7; i >= 0; i--) key = key << 8 | bytes[i];
  BookSortRecord record;
  record.book_key = key;
  record.move_flags = bytes[8];
  record.side_and_weight = bytes[9];
  return record;
}

// Refills a file run's buffer; false at its end or on a read error (then `failed`).
bool RefillRun(SortRunReader* run, bool* failed) {
  if (run->file == nullptr) return false;
  unsigned char bytes[kMergeBufferRecords * kSortRecordBytes];
  size_t got = std::fread(bytes, kSortRecordBytes, kMergeBufferRecords, run->file);
  // A short count means either the end of the file or an error, and only ferror tells them apart.
  if (got < kMergeBufferRecords && std::ferror(run->file)) *failed = true;
  run->buffer.resize(got);
  for (size_t i = 0; i < got; i++) run->buffer[i] = DecodeSortRecord(bytes + i * kSortRecordBytes);
  run->cursor = 0;
  return got > 0;
}

// The current record of a run, after making sure it has one; false when exhausted.
bool PeekRun(SortRunReader* run, bool* failed, BookSortRecord* out) {
  if (run->memory != nullptr) {
    if (run->memory_left == 0) return false;
    *out = *run->memory;
    return true;
  }
  if (run->cursor >= run->buffer.size() && !RefillRun(run, failed)) return false;
  *out = run->buffer[run->cursor];
  return true;
}

// Call only after PeekRun answered true: neither the memory count nor the cursor is checked here.
void AdvanceRun(SortRunReader* run) {
  if (run->memory != nullptr) {
    run->memory++;
    run->memory_left--;
  } else {
    run->cursor++;
  }
}

// Heap order: the smallest key on top, the lower run on equal keys.
bool HeapAfter(const std::pair<uint64_t, int>& a, const std::pair<uint64_t, int>& b) { return a > b; }

// Keeps at most one heap entry per run. An exhausted run adds nothing, so the heap runs empty
// exactly when all runs are done.
void PushRun(BookMerge* merge, int r) {
  BookSortRecord next;
  if (!PeekRun(&merge->runs[r], &merge->failed, &next)) return;
  // The cast makes a temporary copy of the key, since a reference cannot bind to a field of a
  // packed struct.
  merge->heap.emplace_back(static_cast<uint64_t>(next.book_key), r);
  std::push_heap(merge->heap.begin(), merge->heap.end(), HeapAfter);
}

// Buffered data may reach the disk only at fclose, so its result counts as a write result.
bool CheckedClose(FILE* file) { return std::fclose(file) == 0; }

}  // namespace

int CompareSortRecords(const BookSortRecord* a, const BookSortRecord* b) {
  const uint64_t x = a->book_key, y = b->book_key;
  return x < y ? -1 : x > y ? 1 : 0;
}

int WriteSortRun(const std::string& directory, BookSortRecord* records, size_t count, std::string* path) {
  // This reorders the caller's array in place, and records with equal keys end up in no particular
  // order.
  std::sort(records, records + count,
            [](const BookSortRecord& a, const BookSortRecord& b) { return CompareSortRecords(&a, &b) < 0; });
  std::string name = directory + "/sort.XXXXXX";
  // mkstemp replaces the X's inside `name`, so the real name can be passed on only after this
  // call.
  int descriptor = mkstemp(name.data());
  if (descriptor < 0) return 1;
  *path = name;
  FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    // When fdopen fails the descriptor still belongs to this function.
    close(descriptor);
    return 1;
  }
  std::vector<unsigned char> bytes(kRunWriteChunk * kSortRecordBytes);
  bool written = true;
  // With 150000 records the writes hold 65536, 65536 and 18928 records. A count of 0 leaves a
  // valid empty run.
  for (size_t start = 0; start < count && written; start += kRunWriteChunk) {
    size_t n = std::min(kRunWriteChunk, count - start);
    for (size_t i = 0; i < n; i++) EncodeSortRecord(records[start + i], &bytes[i * kSortRecordBytes]);
    written = std::fwrite(bytes.data(), kSortRecordBytes, n, file) == n;
  }
  // The flush and the close stand first in their expressions so that they run even after a failed
  // write.
  written = std::fflush(file) == 0 && written;
  written = CheckedClose(file) && written;
  return written ? 0 : 2;
}

bool OpenBookMerge(BookMerge* merge, const std::vector<std::string>& paths, const BookSortRecord* memory,
                   size_t memory_count) {
  // The memory run takes the last index, so on equal keys its records come after those of every
  // file.
  merge->runs.assign(paths.size() + (memory_count > 0 ? 1 : 0), SortRunReader());
  merge->heap.clear();
  merge->failed = false;
  for (size_t r = 0; r < paths.size(); r++) {
    merge->runs[r].file = std::fopen(paths[r].c_str(), "rb");
    if (merge->runs[r].file == nullptr) {
      // Runs not yet reached still have a null file, which the closing skips.
      CloseBookMerge(merge);
      return false;
    }
  }
  if (memory_count > 0) {
    merge->runs.back().memory = memory;
    merge->runs.back().memory_left = memory_count;
  }
  for (size_t r = 0; r < merge->runs.size(); r++) PushRun(merge, static_cast<int>(r));
  return !merge->failed;
}

bool ReadNextMergedRecord(BookMerge* merge, BookSortRecord* out) {
  if (merge->heap.empty() || merge->failed) return false;
  std::pop_heap(merge->heap.begin(), merge->heap.end(), HeapAfter);
  const int r = merge->heap.back().second;
  merge->heap.pop_back();
  SortRunReader* run = &merge->runs[r];
  // The heap holds only the key. The run's cursor has not moved since that key was pushed, so this
  // yields the matching record.
  PeekRun(run, &merge->failed, out);
  AdvanceRun(run);
  PushRun(merge, r);
  // A read error while fetching the run's following record also gives false here, although `out`
  // is already filled.
  return !merge->failed;
}

// Leaves `failed` as it was and does not free the memory run, which belongs to the caller.
void CloseBookMerge(BookMerge* merge) {
  for (SortRunReader& run : merge->runs)
    if (run.file != nullptr) std::fclose(run.file);
  merge->runs.clear();
  merge->heap.clear();
}

int ReduceSortRuns(const std::string& directory, std::vector<std::string>* paths, int fan_in) {
  const size_t keep = static_cast<size_t>(std::max(fan_in, 3) - 1);
  // Each pass takes out `group` runs and adds one. With fan_in 8, 20 runs become 13, then 6, which
  // is within the 7 to keep. A group has at least two runs, so the list always shrinks.
  while (paths->size() > keep) {
    // The oldest `fan_in` runs become one new run at the end of the list.
    const size_t group = std::min(paths->size(), static_cast<size_t>(std::max(fan_in, 2)));
    std::vector<std::string> inputs(paths->begin(), paths->begin() + group);
    BookMerge merge;
    if (!OpenBookMerge(&merge, inputs, nullptr, 0)) return 3;
    std::string name = directory + "/sort.XXXXXX";
    int descriptor = mkstemp(name.data());
    FILE* file = descriptor < 0 ? nullptr : fdopen(descriptor, "wb");
    if (file == nullptr) {
      if (descriptor >= 0) close(descriptor);
      CloseBookMerge(&merge);
      return 1;
    }
    // Listed before anything is written, so the owner can remove the file if this pass fails.
    paths->push_back(name);
    unsigned char bytes[kSortRecordBytes];
    BookSortRecord record;
    bool written = true;
    while (written && ReadNextMergedRecord(&merge, &record)) {
      EncodeSortRecord(record, bytes);
      written = std::fwrite(bytes, 1, kSortRecordBytes, file) == kSortRecordBytes;
    }
    const bool read_failed = merge.failed;
    CloseBookMerge(&merge);
    written = std::fflush(file) == 0 && written;
    written = CheckedClose(file) && written;
    if (read_failed) return 3;
    if (!written) return 2;
    // The inputs go only once the merged file is completely written and closed; until then they
    // hold the only full copy of the records.
    for (const std::string& input : inputs) std::remove(input.c_str());
    paths->erase(paths->begin(), paths->begin() + group);
  }
  return 0;
}

uint32_t PackBookFlagsAndCount(uint32_t flags, int64_t occurrences, bool starter) {
  if (starter) return flags;
  // The count is added, not masked in, so `flags` must have its count bits clear. Flags 0x80000000
  // with 3 records give 0x80000003, and a negative count adds 0.
  return flags + static_cast<uint32_t>(std::clamp<int64_t>(occurrences, 0, kBookCountMask));
}

void StartBookFile(BookFileWriter* writer, FILE* file) {
  *writer = BookFileWriter();
  writer->file = file;
  // A slot that is never opened keeps -1 in the index.
  writer->index.assign(kBookSlots, -1);
  if (std::fseek(file, kBookClusterStart, SEEK_SET) != 0) writer->failed = true;
}

namespace {

void WriteBytes(BookFileWriter* writer, const void* bytes, size_t size) {
  if (size > 0 && std::fwrite(bytes, 1, size, writer->file) != size) writer->failed = true;
}

void WriteWord(BookFileWriter* writer, uint32_t value) {
  unsigned char bytes[4];
  for (int i = 0; i < 4; i++) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  WriteBytes(writer, bytes, 4);
}

// Writes the open cluster whole, its count first, where the last one ended.
void CloseBookSlot(BookFileWriter* writer) {
  // Nothing is open before the first slot, nor in a book without clusters.
  if (writer->slot < 0) return;
  WriteWord(writer, static_cast<uint32_t>(writer->cluster_count));
  WriteBytes(writer, writer->cluster.data(), writer->cluster.size());
  // The 4 is the count word, so a cluster without records still takes 4 bytes.
  writer->end += 4 + static_cast<long>(writer->cluster.size());
  writer->slot = -1;
}

}  // namespace

// All records of a slot must arrive together: returning to an earlier slot would start a second
// cluster and overwrite the index entry of the first.
void OpenBookSlot(BookFileWriter* writer, int slot) {
  if (slot == writer->slot) return;
  CloseBookSlot(writer);
  writer->slot = slot;
  // Must follow CloseBookSlot, which moves `end` past the previous cluster.
  writer->index[slot] = static_cast<int32_t>(writer->end);
  writer->cluster.clear();
  writer->cluster_count = 0;
}

// Needs an open slot, because OpenBookSlot clears whatever was collected before it.
void AddBookRecord(BookFileWriter* writer, const BookRecord& record) {
  const size_t at = writer->cluster.size();
  writer->cluster.resize(at + kBookRecordBytes);
  WriteBookRecordBytes(record, &writer->cluster[at]);
  writer->cluster_count++;
  writer->longest_cluster = std::max(writer->longest_cluster, writer->cluster_count);
}

bool FinishBookFile(BookFileWriter* writer) {
  CloseBookSlot(writer);
  // Lands right behind the last cluster, so it has to be written before the seek back to the
  // index.
  WriteWord(writer, static_cast<uint32_t>(BookVersionWord()));
  if (std::fseek(writer->file, 0, SEEK_SET) != 0) writer->failed = true;
  std::vector<unsigned char> index(kBookClusterStart);
  for (int s = 0; s < kBookSlots; s++)
    for (int i = 0; i < 4; i++)
      index[s * 4 + i] = static_cast<unsigned char>(static_cast<uint32_t>(writer->index[s]) >> (8 * i));
  WriteBytes(writer, index.data(), index.size());
  if (std::fflush(writer->file) != 0) writer->failed = true;
  return !writer->failed;
}
