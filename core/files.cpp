/*
 * Identity and file type come from stat and fstat, so nothing here compares path text or reads
 * contents.
 */
#include "core/files.h"

#include <sys/stat.h>

namespace {

bool SameIdentity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool IsSameFile(const char* path, FILE* file) {
  struct stat named, open;
  // The null test comes first because fileno needs a valid stream.
  if (file == nullptr || stat(path, &named) != 0 || fstat(fileno(file), &open) != 0) return false;
  return SameIdentity(named, open);
}

bool AreSameFile(const char* path, const char* other_path) {
  struct stat a, b;
  return stat(path, &a) == 0 && stat(other_path, &b) == 0 && SameIdentity(a, b);
}

FILE* OpenRegularFile(const char* path) {
  struct stat status;
  if (stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  FILE* file = std::fopen(path, "rb");
  // The name may have been replaced between the look and the open.
  if (file != nullptr && (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode))) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

bool CloseWrittenFile(FILE* file) {
  // An earlier failed write leaves the error flag set even when this flush succeeds.
  const bool written = std::fflush(file) == 0 && std::ferror(file) == 0;
  // Calling fclose first releases the stream even when written is false.
  return std::fclose(file) == 0 && written;
}
