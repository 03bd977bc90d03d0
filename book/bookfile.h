// The book file layout shared by the main book, the two starter books and learning:
// an index of 32768 cluster offsets, the clusters (a record count and 20-byte records
// in ascending key order) and a version trailer, all little-endian and read and
// written field by field. Also the book key of a move, the book directory and the
// open book files. Book files are untrusted: an index entry or a count that does not
// fit the file reads as no cluster.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/keys.h"
#include "core/settings.h"
#include "core/types.h"

struct SearchContext;

inline constexpr int kBookSlots = 32768;
inline constexpr long kBookClusterStart = kBookSlots * 4L;  // the index fills the bytes before
inline constexpr int kBookRecordBytes = 20;
inline constexpr long kBookMinimumSize = kBookClusterStart + 4;  // index and trailer
inline constexpr int32_t kNoCapValue = -65536;                   // cap_value of a record without one
inline constexpr uint32_t kBookCountMask = 0xFFFFFF;             // count bits of flags_and_count

// Status bits: the high byte of flags_and_count, and the mark byte of a sort record.
inline constexpr int kMarkBlunder = 0x01;    // "??"
inline constexpr int kMarkMistake = 0x02;    // "?"
inline constexpr int kMarkEqual = 0x04;      // "="
inline constexpr int kMarkGood = 0x08;       // "!"
inline constexpr int kMarkBrilliant = 0x10;  // "!!"
inline constexpr int kResultBlackWon = 0x20;
inline constexpr int kResultDrawn = 0x40;
inline constexpr int kResultWhiteWon = 0x80;

struct BookRecord {
  uint64_t book_key;
  uint32_t flags_and_count;  // status bits << 24 | count (games, or a starter book's play weight)
  float learned_value;       // pawns, White's view; 0.0 when built
  int32_t cap_value;         // imported score in centipawns for the mover; kNoCapValue none
};

// The records of one slot as read from a book file; `offset` is where its count lies.
struct BookCluster {
  long offset = 0;
  std::vector<BookRecord> records;
};

extern char
    bookpath[kPathSize];  // directory of the book and learning files (default "."); "bookpath", environment

// "<bookpath>/<name>": where the book and learning files lie.
std::string BookDirectoryPath(const char* name);

// Book and learning files, opened at start-up and kept open; null when absent.
extern FILE* book_bin_file;           // book.bin, the main book; "book on"/"off" and a build replace it
extern FILE* books_bin_file;          // books.bin, the starter book a new game restores
extern FILE* active_starter_book;     // the starter book in use (books.bin, bookc.bin or a player's book)
extern FILE* bookc_bin_file;          // bookc.bin, the starter book against computers
extern FILE* book_lrn_text_file;      // book.lrn, appended to
extern FILE* position_bin_file;       // position.bin
extern FILE* position_lrn_text_file;  // position.lrn, appended to

// Little-endian fields of the book and learning files, `width` bytes.
inline uint64_t ReadLittleEndian(const unsigned char* bytes, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; i--) value = value << 8 | bytes[i];
  return value;
}
inline void WriteLittleEndian(unsigned char* bytes, uint64_t value, int width) {
  for (int i = 0; i < width; i++) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The key of a move by side `wtm` from the position keyed `parent_key` to the one keyed
// `child_key`: the parent's top 16 bits, so all moves of a position share one slot.
inline uint64_t FormBookKey(uint64_t parent_key, uint64_t child_key, int wtm);
inline int BookSlotOfKey(uint64_t key) { return static_cast<int>(key >> 49); }

// The book key of `move` by `wtm` from the context's position at `ply` (made at that
// ply and taken back).
uint64_t ComputeMoveBookKey(SearchContext* ctx, int ply, PackedMove move, int wtm);

// One record to and from its 20 file bytes. A learned value that is not finite reads as 0.
void WriteBookRecordBytes(const BookRecord& record, unsigned char bytes[kBookRecordBytes]);
BookRecord ReadBookRecordBytes(const unsigned char bytes[kBookRecordBytes]);

// The trailer word of a book built by this version: major << 16 | minor.
int32_t BookVersionWord();

// The cluster of `slot` into `cluster`; false (and no records) when the slot has none
// or its index entry or count does not fit the file. A count of 0 answers true.
bool ReadBookCluster(FILE* book, int slot, BookCluster* cluster);

// Writes the records of a cluster read by ReadBookCluster back in place (the count is
// left alone) and flushes the file; false when a write fails.
bool WriteBookCluster(FILE* book, const BookCluster& cluster);

// Index of the first record with `key`, or -1.
int FindBookRecord(const BookCluster& cluster, uint64_t key);

// Reads the main-book cluster of the context's position (ply 0) into `cluster` and
// answers the index of the first record of `move` by `wtm` there, or -1 (also
// without a main book or a cluster).
int FindMainBookMove(SearchContext* ctx, PackedMove move, int wtm, BookCluster* cluster);

// True when the main book is open for reading and writing (learning writes into it).
bool IsMainBookWritable();

// 1 when the file is long enough to be a book and its trailer names version 17 or later.
int IsBookVersionCurrent(FILE* book);

// Opens each of book.bin ("rb+", else read-only), books.bin and bookc.bin in bookpath
// that is not open yet, with the start-up messages at `display_class`, and refuses a
// main book of an old version (or too short to be a book) together with the starter
// book. Answers 1 when the main book is open afterwards.
int OpenBookFiles(int display_class);

// Closes the main book and every starter book, and forgets their handles.
void CloseBookFiles();

inline uint64_t FormBookKey(uint64_t parent_key, uint64_t child_key, int wtm) {
  return (parent_key & book_key_mask) | ((child_key ^ book_side_keys[wtm]) & ~book_key_mask);
}
