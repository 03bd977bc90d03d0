/*
 * Resets or updates stored learning data by reading a book cluster, changing its records and
 * writing it back, or by recreating the learning files. The file handles are shared globals, so a
 * recreated file at once serves every other user of that handle.
 */
#include "book/import.h"

#include <cstdio>

#include "book/bookfile.h"
#include "book/poslearn.h"

bool ClearBookRecordField(BookRecordField field) {
  bool written = true;
  BookCluster cluster;
  for (int slot = 0; slot < kBookSlots; slot++) {
    // Unreadable and empty clusters are passed over without counting as failures.
    if (!ReadBookCluster(book_bin_file, slot, &cluster) || cluster.records.empty()) continue;
    for (BookRecord& record : cluster.records) {
      if (field == BookRecordField::kLearnedValue)
        record.learned_value = 0.0f;
      else
        record.cap_value = kNoCapValue;
    }
    // The write comes before `&& written`, so one failed cluster does not keep the later ones from
    // being cleared.
    written = WriteBookCluster(book_bin_file, cluster) && written;
  }
  return written;
}

bool StoreBookCapScore(SearchContext* ctx, int wtm, PackedMove move, int score) {
  BookCluster cluster;
  const int index = FindMainBookMove(ctx, move, wtm, &cluster);
  if (index < 0) return false;
  cluster.records[index].cap_value = score;
  // A failed write also gives false, not only a missing record.
  return WriteBookCluster(book_bin_file, cluster);
}

namespace {

// Replaces `*file` by `name` in the book directory, created anew with `mode`; says so
// on standard output when it cannot be created.
bool RecreateLearningFile(FILE** file, const char* name, const char* mode, const char* kind) {
  // If the reopening fails, the handle is left null rather than pointing to the closed stream.
  if (*file) std::fclose(*file);
  *file = std::fopen(BookDirectoryPath(name).c_str(), mode);
  if (*file) return true;
  std::printf("unable to open %s learning file [%s].\n", kind, BookDirectoryPath(name).c_str());
  std::fflush(stdout);
  return false;
}

}  // namespace

bool ResetBookLearnFile() { return RecreateLearningFile(&book_lrn_text_file, "book.lrn", "wb", "book"); }

bool ResetPositionFiles() {
  if (!RecreateLearningFile(&position_lrn_text_file, "position.lrn", "wb", "position")) return false;
  std::fputs("position\n", position_lrn_text_file);
  std::fflush(position_lrn_text_file);
  return RecreateLearningFile(&position_bin_file, "position.bin", "wb+", "position") &&
         WriteEmptyLessonHeader(position_bin_file);
}
