/*
 * Cuts a line into fixed-size word buffers and tests or converts single words. SplitIntoWords and
 * MeasureWord walk a line alike, so MeasureWord's length shows whether the stored copy was cut.
 */
#include "core/words.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
constexpr size_t kSplitLength = 511;  // the part of a line that SplitIntoWords reads
}  // namespace

int SplitIntoWords(const char* line, char* words[kMaxWords], const char* delimiters) {
  char work[kSplitLength + 1];
  std::strncpy(work, line, sizeof work - 1);
  // strncpy writes no terminator when the line fills the buffer.
  work[sizeof work - 1] = '\0';
  for (int i = 0; i < kMaxWords; i++) words[i][0] = '\0';
  int count = 0;
  const char* p = work;
  while (*p && count < kMaxWords) {
    p += std::strspn(p, delimiters);
    // Trailing delimiters end here instead of adding an empty word.
    if (!*p) break;
    size_t length = std::strcspn(p, delimiters);
    size_t kept = length < kWordSize - 1 ? length : kWordSize - 1;
    std::memcpy(words[count], p, kept);
    words[count][kept] = '\0';
    count++;
    // Skips the whole word, not just the part kept, or the tail of a 200-character word would
    // become the next word.
    p += length;
  }
  return count;
}

size_t MeasureWord(const char* line, int index, const char* delimiters) {
  const size_t end = strnlen(line, kSplitLength);
  size_t at = 0;
  for (int i = 0; at < end; i++) {
    at += std::strspn(line + at, delimiters);
    if (at >= end) break;
    size_t length = std::strcspn(line + at, delimiters);
    // A 20-character word starting at 505 counts as 6, up to the limit of 511.
    if (at + length > end) length = end - at;
    if (i == index) return length;
    at += length;
  }
  return 0;
}

int CountCharOccurrences(const char* text, char c) {
  int count = 0;
  for (; *text; text++)
    if (*text == c) count++;
  return count;
}

int IsCommandAbbreviation(const char* command, const char* typed) {
  size_t length = std::strlen(typed);
  return length <= std::strlen(command) && std::strncmp(command, typed, length) == 0;
}

bool IsIntegerText(const char* text) {
  if (*text == '-' || *text == '+') text++;
  if (*text == '\0') return false;
  for (; *text; text++)
    if (*text < '0' || *text > '9') return false;
  return true;
}

bool ReadIntegerInRange(const char* text, long low, long high, long* value) {
  // strtol never clears errno, so an old ERANGE would reject good text.
  errno = 0;
  long read = std::strtol(text, nullptr, 10);
  if (errno == ERANGE || read < low || read > high) return false;
  *value = read;
  return true;
}

bool ReadNumberInRange(const char* text, double low, double high, double* value) {
  double read = std::strtod(text, nullptr);
  // Negated so that NaN, which fails both comparisons, is refused.
  if (!(read >= low && read <= high)) return false;
  *value = read;
  return true;
}
