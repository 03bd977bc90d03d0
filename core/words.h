// Splitting a line into words (for the FEN reader, the start position text and the
// command interpreter), and the word tests of the interpreter.
#pragma once

#include <cstddef>

inline constexpr int kMaxWords = 256;
inline constexpr int kWordSize = 128;  // a word holds at most 127 characters

// Cuts `line` (at most 511 characters are used) into words at any run of the
// `delimiters`, emptying all 256 buffers first; answers the number of words.
int SplitIntoWords(const char* line, char* words[kMaxWords], const char* delimiters);

// The full length of word `index` of `line` as SplitIntoWords splits it (which keeps at
// most 127 characters of a word); 0 when the line has fewer words.
size_t MeasureWord(const char* line, int index, const char* delimiters);

int CountCharOccurrences(const char* text, char c);

// True when `text` is a whole decimal number with an optional sign and nothing else
// (the readers below take other text as 0).
bool IsIntegerText(const char* text);

// The integer `text` gives, read as the decimal conversion reads it (text that is no
// number gives 0), into `value`; false, leaving `value` alone, when it lies outside
// low..high or beyond the range of a long.
bool ReadIntegerInRange(const char* text, long low, long high, long* value);
// The same for a number with a fraction; not-a-number lies in no range.
bool ReadNumberInRange(const char* text, double low, double high, double* value);

// 1 when `typed` equals `command` or is a beginning of it (the empty word included).
int IsCommandAbbreviation(const char* command, const char* typed);
