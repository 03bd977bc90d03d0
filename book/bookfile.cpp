/*
 * Finds, decodes and rewrites clusters of move records in the book files, and opens and closes
 * those files. A lookup takes the slot from the current position's hash key, reads that slot's
 * cluster into memory, then searches it for the key of one move. To change a record, a caller
 * edits the cluster it has read and passes it back, offset included, to WriteBookCluster. The file
 * handles are globals shared with the rest of the program, and OpenBookFiles must have set the
 * main book's before a lookup can succeed.
 */
#include "book/bookfile.h"

#include <fcntl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/context.h"
#include "core/makemove.h"
#include "core/printer.h"
#include "core/version.h"

char bookpath[kPathSize] = ".";

FILE* book_bin_file = nullptr;
FILE* books_bin_file = nullptr;
// Often the same handle as books_bin_file or bookc_bin_file, so closing code has to compare them
// first.
FILE* active_starter_book = nullptr;
FILE* bookc_bin_file = nullptr;
FILE* book_lrn_text_file = nullptr;
FILE* position_bin_file = nullptr;
FILE* position_lrn_text_file = nullptr;

namespace {

uint32_t ReadU32(const unsigned char* p) { return static_cast<uint32_t>(ReadLittleEndian(p, 4)); }
void WriteU32(unsigned char* p, uint32_t value) { WriteLittleEndian(p, value, 4); }

// Leaves the file position at the end, so callers must seek again before reading.
long FileSize(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  return std::ftell(file);
}

// Reads `size` bytes at `offset`; false when the file ends first.
bool ReadAt(FILE* file, long offset, void* bytes, size_t size) {
  return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(bytes, 1, size, file) == size;
}

FILE* OpenInBookDirectory(const char* name, const char* mode) {
  return std::fopen(BookDirectoryPath(name).c_str(), mode);
}

void CloseHandle(FILE** file) {
  if (*file != nullptr) std::fclose(*file);
  *file = nullptr;
}

}  // namespace

std::string BookDirectoryPath(const char* name) { return std::string(bookpath) + "/" + name; }

uint64_t ComputeMoveBookKey(SearchContext* ctx, int ply, PackedMove move, int wtm) {
  // Saved first because ApplyMove changes the board's hash key, and the book key needs the keys
  // from both sides of the move.
  const uint64_t parent = ctx->current_board.hash_key;
  ApplyMove(ctx, ply, move, wtm);
  const uint64_t key = FormBookKey(parent, ctx->current_board.hash_key, wtm);
  RetractMove(ctx, ply, move, wtm);
  return key;
}

void WriteBookRecordBytes(const BookRecord& record, unsigned char bytes[kBookRecordBytes]) {
  WriteU32(bytes, static_cast<uint32_t>(record.book_key));
  WriteU32(bytes + 4, static_cast<uint32_t>(record.book_key >> 32));
  WriteU32(bytes + 8, record.flags_and_count);
  uint32_t learned;
  // Copies the float's bits unchanged, so the value survives a round trip exactly.
  std::memcpy(&learned, &record.learned_value, 4);
  WriteU32(bytes + 12, learned);
  WriteU32(bytes + 16, static_cast<uint32_t>(record.cap_value));
}

BookRecord ReadBookRecordBytes(const unsigned char bytes[kBookRecordBytes]) {
  BookRecord record;
  record.book_key = ReadU32(bytes) | static_cast<uint64_t>(ReadU32(bytes + 4)) << 32;
  record.flags_and_count = ReadU32(bytes + 8);
  uint32_t learned = ReadU32(bytes + 12);
  std::memcpy(&record.learned_value, &learned, 4);
  // A NaN or infinity would spread through any sum or comparison that uses the learned value.
  if (!std::isfinite(record.learned_value)) record.learned_value = 0.0f;
  record.cap_value = static_cast<int32_t>(ReadU32(bytes + 16));
  return record;
}

int32_t BookVersionWord() {
  const char* dot = std::strchr(kVersionString, '.');
  int minor = dot ? std::atoi(dot + 1) : 0;
  // atoi stops at the dot: "17.5" would give 17 * 65536 + 5 = 1114117.
  return std::atoi(kVersionString) * 65536 + minor;
}

bool ReadBookCluster(FILE* book, int slot, BookCluster* cluster) {
  cluster->records.clear();
  cluster->offset = 0;
  if (book == nullptr || slot < 0 || slot >= kBookSlots) return false;
  unsigned char word[4];
  if (!ReadAt(book, slot * 4L, word, 4)) return false;
  const long offset = static_cast<int32_t>(ReadU32(word));
  // Clusters lie between the index and the trailer.
  const long end = FileSize(book) - 4;
  // The count word itself must fit before the trailer. An entry of 0 or a negative one falls below
  // the cluster start and is refused here too.
  if (offset < kBookClusterStart || offset + 4 > end) return false;
  if (!ReadAt(book, offset, word, 4)) return false;
  const long count = static_cast<int32_t>(ReadU32(word));
  // Dividing the room left avoids overflow from multiplying an unchecked count. With 40 bytes
  // between the count word and the trailer, a count of 2 passes and 3 is refused.
  if (count < 0 || count > (end - offset - 4) / kBookRecordBytes) return false;
  std::vector<unsigned char> bytes(static_cast<size_t>(count) * kBookRecordBytes);
  // Needs no seek, as reading the count left the position at the first record.
  if (count > 0 && std::fread(bytes.data(), 1, bytes.size(), book) != bytes.size()) return false;
  cluster->records.resize(count);
  for (long i = 0; i < count; i++) cluster->records[i] = ReadBookRecordBytes(&bytes[i * kBookRecordBytes]);
  // Set last, so a failed read leaves offset 0, which WriteBookCluster refuses.
  cluster->offset = offset;
  return true;
}

bool WriteBookCluster(FILE* book, const BookCluster& cluster) {
  if (book == nullptr || cluster.offset < kBookClusterStart) return false;
  std::vector<unsigned char> bytes(cluster.records.size() * kBookRecordBytes);
  for (size_t i = 0; i < cluster.records.size(); i++)
    WriteBookRecordBytes(cluster.records[i], &bytes[i * kBookRecordBytes]);
  // Skips the count word. The caller must keep the number of records unchanged, since extra ones
  // would overwrite whatever follows the cluster.
  if (std::fseek(book, cluster.offset + 4, SEEK_SET) != 0) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), book) == bytes.size();
  // The flush comes first in the test so that it runs even after a short write.
  return std::fflush(book) == 0 && written;
}

int FindBookRecord(const BookCluster& cluster, uint64_t key) {
  for (size_t i = 0; i < cluster.records.size(); i++)
    if (cluster.records[i].book_key == key) return static_cast<int>(i);
  return -1;
}

int FindMainBookMove(SearchContext* ctx, PackedMove move, int wtm, BookCluster* cluster) {
  // The slot comes from the position before the move, because a move's book key carries its
  // parent's top bits.
  if (!ReadBookCluster(book_bin_file, BookSlotOfKey(ctx->current_board.hash_key), cluster)) return -1;
  return FindBookRecord(*cluster, ComputeMoveBookKey(ctx, 0, move, wtm));
}

bool IsMainBookWritable() {
  if (book_bin_file == nullptr) return false;
  // Asks the descriptor for its access mode, which tells an "rb+" open from the "rb" fallback. A
  // failed call gives -1 and counts as not writable.
  const int mode = fcntl(fileno(book_bin_file), F_GETFL);
  return mode >= 0 && (mode & O_ACCMODE) != O_RDONLY;
}

int IsBookVersionCurrent(FILE* book) {
  unsigned char word[4];
  if (FileSize(book) < kBookMinimumSize || std::fseek(book, -4, SEEK_END) != 0 ||
      std::fread(word, 1, 4, book) != 4)
    return 0;
  // The high half is the major version: 1114117 >> 16 is 17, which passes.
  return (static_cast<int32_t>(ReadU32(word)) >> 16) >= 17;
}

int OpenBookFiles(int display_class) {
  if (book_bin_file == nullptr) {
    // Unlike a "w" mode, "rb+" neither creates a missing book nor empties an existing one.
    book_bin_file = OpenInBookDirectory("book.bin", "rb+");
    if (book_bin_file == nullptr) {
      book_bin_file = OpenInBookDirectory("book.bin", "rb");
      if (book_bin_file != nullptr) {
        PrintForClass(display_class, "unable to open book file [%s/book.bin] for \"write\".\n", bookpath);
        PrintForClass(display_class, "learning is disabled\n");
      } else {
        PrintForClass(display_class, "unable to open book file [%s/book.bin].\n", bookpath);
        PrintForClass(display_class, "book is disabled\n");
      }
    }
  }
  if (books_bin_file == nullptr) {
    books_bin_file = OpenInBookDirectory("books.bin", "rb");
    // A starter book that is already active is kept.
    if (active_starter_book == nullptr) active_starter_book = books_bin_file;
    if (books_bin_file == nullptr)
      PrintForClass(display_class, "unable to open book file [%s/books.bin].\n", bookpath);
  }
  if (bookc_bin_file == nullptr) {
    bookc_bin_file = OpenInBookDirectory("bookc.bin", "rb");
    if (bookc_bin_file != nullptr)
      PrintForClass(display_class, "found computer opening book file [%s/bookc.bin].\n", bookpath);
  }
  if (book_bin_file == nullptr) return 0;
  if (!IsBookVersionCurrent(book_bin_file)) {
    PrintForClass(kShowAlways, "\nERROR!  book.bin not made by version 17.0 or later\n");
    CloseHandle(&book_bin_file);
    // Must precede the close, which frees the stream and nulls books_bin_file, so the alias could
    // no longer be recognised.
    if (active_starter_book == books_bin_file) active_starter_book = nullptr;
    CloseHandle(&books_bin_file);
    return 0;
  }
  return 1;
}

void CloseBookFiles() {
  // Closes the active book here only if it has a handle of its own. A shared one is closed once
  // below, as a second fclose on the same stream is undefined.
  if (active_starter_book != books_bin_file && active_starter_book != bookc_bin_file)
    CloseHandle(&active_starter_book);
  active_starter_book = nullptr;
  CloseHandle(&book_bin_file);
  CloseHandle(&books_bin_file);
  CloseHandle(&bookc_bin_file);
}
