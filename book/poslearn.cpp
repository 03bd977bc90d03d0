#include "book/poslearn.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "book/bookfile.h"
#include "book/learn.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/fen.h"
#include "core/game_state.h"
#include "core/printer.h"
#include "core/settings.h"
#include "search/hash.h"

namespace {

constexpr int kLessonsPerRead = 4096;  // entries read at once while seeding

long LessonOffset(int slot) { return kLessonHeaderBytes + kLessonEntryBytes * slot; }

// Says why position.bin is no longer used, switches position learning off and closes
// the file without changing it.
void RefuseLessonFile() {
  PrintForClass(kShowAlways,
                "ERROR.  the header of position learning file [%s/position.bin] does not fit the file:\n"
                "        position learning is disabled and the file is left as it is.\n",
                bookpath);
  // Clears only the position learning bit. That bit and the null handle below make later storing
  // and seeding return at once.
  learning_flags &= ~2;
  std::fclose(position_bin_file);
  position_bin_file = nullptr;
}

// The seek before each write is also what C requires when a stream switches from reading to
// writing.
bool WriteAt(FILE* file, long offset, const unsigned char* bytes, size_t size) {
  return std::fseek(file, offset, SEEK_SET) == 0 && std::fwrite(bytes, 1, size, file) == size;
}

// True when everything written to `file` so far has reached it.
bool IsWrittenOut(FILE* file) { return std::fflush(file) == 0 && std::ferror(file) == 0; }

// The length of `file` with everything written so far; -1 when it cannot be told.
long WrittenLength(FILE* file) {
  struct stat status;
  if (std::fflush(file) != 0 || fstat(fileno(file), &status) != 0) return -1;
  return static_cast<long>(status.st_size);
}

// After a failed write (a full disk): the file is cut back to the `length` it had
// before the lesson (-1: left as it is) and its error forgotten, so no part of the
// lesson stays and the next one starts clean at the end of the file.
void CutBack(FILE* file, long length) {
  std::clearerr(file);
  // When the cut fails too, nothing more can be done: the bytes past the old end stay.
  if (length >= 0) (void)!ftruncate(fileno(file), length);
  std::fseek(file, 0, SEEK_END);
}

void ReportUnstoredLesson(const char* name) {
  PrintForClass(kShowAlways,
                "ERROR.  writing position learning file [%s/%s] failed: the lesson is not stored.\n",
                bookpath, name);
}

bool WriteLessonHeader(FILE* file, const LearnedPositionHeader& header) {
  unsigned char bytes[kLessonHeaderBytes];
  WriteLittleEndian(bytes, static_cast<uint32_t>(header.lesson_count), 4);
  WriteLittleEndian(bytes + 4, static_cast<uint32_t>(header.newest_slot), 4);
  return WriteAt(file, 0, bytes, sizeof bytes);
}

}  // namespace

// The score word fills the low half and the move word the high half. Written lowest byte first,
// the score word therefore comes first in the file, where seeding expects it.
LearnedPositionEntry FormLessonEntry(uint64_t key, int value, PackedMove move, int stored_depth) {
  const uint64_t score_word = PackScoreWord(stored_depth, value);
  const uint64_t move_word = PackMoveWord(0, kBoundExact, 0, move);
  return {move_word << 32 | score_word, key};
}

// With newest slot -1, the first stored lesson goes to slot 0.
bool WriteEmptyLessonHeader(FILE* file) { return WriteLessonHeader(file, {0, -1}) && std::fflush(file) == 0; }

bool ReadLessonHeader(LearnedPositionHeader* header) {
  if (position_bin_file == nullptr) return false;
  unsigned char bytes[kLessonHeaderBytes];
  // Stays -1 when the seek fails, which the size test below then rejects.
  long size = -1;
  if (std::fseek(position_bin_file, 0, SEEK_END) == 0) size = std::ftell(position_bin_file);
  bool read = size >= kLessonHeaderBytes && std::fseek(position_bin_file, 0, SEEK_SET) == 0 &&
              std::fread(bytes, 1, sizeof bytes, position_bin_file) == sizeof bytes;
  if (read) {
    header->lesson_count = static_cast<int32_t>(ReadLittleEndian(bytes, 4));
    header->newest_slot = static_cast<int32_t>(ReadLittleEndian(bytes + 4, 4));
    // Counts the whole entries really present, so a header claiming more than the file holds is
    // refused.
    const long held = (size - kLessonHeaderBytes) / kLessonEntryBytes;
    if (header->lesson_count >= 0 && header->lesson_count <= kLessonRingSize &&
        header->lesson_count <= held && header->newest_slot >= -1 && header->newest_slot < kLessonRingSize)
      return true;
  }
  RefuseLessonFile();
  return false;
}

bool StoreLessonEntry(const LearnedPositionEntry& entry) {
  LearnedPositionHeader header;
  if (!ReadLessonHeader(&header)) return false;
  if (header.lesson_count < kLessonRingSize) header.lesson_count++;
  header.newest_slot = header.newest_slot + 1 == kLessonRingSize ? 0 : header.newest_slot + 1;
  unsigned char bytes[kLessonEntryBytes];
  WriteLittleEndian(bytes, entry.table_word, 8);
  WriteLittleEndian(bytes + 8, entry.learned_key, 8);
  // The entry goes first: until the header counts it, a failed write costs no lesson.
  const long length = WrittenLength(position_bin_file);
  if (WriteAt(position_bin_file, LessonOffset(header.newest_slot), bytes, sizeof bytes) &&
      IsWrittenOut(position_bin_file) && WriteLessonHeader(position_bin_file, header) &&
      IsWrittenOut(position_bin_file))
    return true;
  CutBack(position_bin_file, length);
  ReportUnstoredLesson("position.bin");
  return false;
}

namespace {

// Appends the record of a lesson to position.lrn, whose length before it is `length`;
// a record that cannot be written whole is cut off again and reported.
bool AppendLessonText(SearchContext* ctx, long length, int value, PackedMove move, int stored_depth) {
  FILE* const file = position_lrn_text_file;
  WriteLearningTagLines(file);
  std::fprintf(file, "setboard %s\n{%d %d %d}\n", FormatPositionText(ctx).c_str(), value,
               static_cast<int>(move), stored_depth);
  if (IsWrittenOut(file)) return true;
  CutBack(file, length);
  ReportUnstoredLesson("position.lrn");
  return false;
}

}  // namespace

bool WriteLessonText(SearchContext* ctx, int value, PackedMove move, int stored_depth) {
  if (position_lrn_text_file == nullptr) return false;
  return AppendLessonText(ctx, WrittenLength(position_lrn_text_file), value, move, stored_depth);
}

bool StoreLesson(SearchContext* ctx, const LearnedPositionEntry& entry, int value, PackedMove move,
                 int stored_depth) {
  if (position_bin_file == nullptr || position_lrn_text_file == nullptr) return false;
  // The record first: it is cut off again when the entry cannot be stored.
  const long length = WrittenLength(position_lrn_text_file);
  if (!AppendLessonText(ctx, length, value, move, stored_depth)) return false;
  if (StoreLessonEntry(entry)) return true;
  CutBack(position_lrn_text_file, length);
  return false;
}

void StorePositionLesson(SearchContext* ctx, int wtm, int previous_value, int value) {
  if (!(learning_flags & 2) || position_bin_file == nullptr || position_lrn_text_file == nullptr) return;
  if (previous_value < position_learn_cutoff || previous_value < value + position_learn_trigger) return;
  if (moves_since_book > 10) return;
  PrintForClass(kShowGeneral, "learning position, wtm=%d  value=%d\n", wtm, value);
  // The kept line is the search's best root line; without a move in it ("store")
  // the lesson has none.
  const PackedMove move = saved_line.pathl >= 1 ? saved_line.moves[1] : 0;
  const int stored_depth = saved_line.found_depth * 60;
  StoreLesson(ctx, FormLessonEntry(TableKey(ctx->current_board.hash_key, wtm), value, move, stored_depth),
              value, move, stored_depth);
}

void SeedHashFromPositionFile() {
  if (!(learning_flags & 2) || position_bin_file == nullptr || tt_table == nullptr) return;
  if (move_time_target < 100 || moves_since_book >= 10) return;
  LearnedPositionHeader header;
  // The header check may close the file and null the handle, so it has to come before the seek.
  if (!ReadLessonHeader(&header) || std::fseek(position_bin_file, kLessonHeaderBytes, SEEK_SET) != 0) return;
  // Static to keep this large buffer off the stack, so two threads must not seed at the same time.
  static unsigned char bytes[kLessonsPerRead * kLessonEntryBytes];
  for (int done = 0; done < header.lesson_count;) {
    // A count of 10000 would be read as 4096, 4096 and 1808 entries.
    const int wanted = std::min(kLessonsPerRead, header.lesson_count - done);
    const size_t got = std::fread(bytes, kLessonEntryBytes, wanted, position_bin_file);
    for (size_t i = 0; i < got; i++) {
      const unsigned char* p = bytes + i * kLessonEntryBytes;
      const uint32_t score_word = static_cast<uint32_t>(ReadLittleEndian(p, 4));
      const uint32_t move_word = static_cast<uint32_t>(ReadLittleEndian(p + 4, 4));
      const uint64_t key = ReadLittleEndian(p + 8, 8);
      // The low key bits choose the bucket and its first entry is replaced unconditionally.
      // Lessons come in slot order, not by age, so of two that share a bucket the higher slot
      // stays.
      TranspositionEntry& entry = tt_table[static_cast<uint32_t>(key) & tt_index_mask].entry[0];
      // Each key half is stored XORed with its data word, and XORing again restores it: key half
      // 0x12 with score word 0x05 is kept as 0x17, and 0x17 ^ 0x05 is 0x12. A changed data word
      // thus no longer matches the key.
      entry = {score_word, move_word, static_cast<uint32_t>(key) ^ score_word,
               static_cast<uint32_t>(key >> 32) ^ move_word};
    }
    // The entries that did arrive are already in the table; a short read only ends the seeding.
    if (static_cast<int>(got) < wanted) return;
    done += wanted;
  }
}
