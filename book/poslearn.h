// Position learning: lessons about positions where the engine's score fell sharply
// soon after it left the book, so the search before the fall was misled. Each lesson
// is a ready-made exact transposition entry in the ring file position.bin (a header
// of two little-endian 32-bit words, the count and the newest slot, then 65536
// entries of 16 bytes) and a readable record in position.lrn. The entries are seeded
// into the transposition table whenever it has been cleared.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/types.h"

struct SearchContext;

inline constexpr int kLessonRingSize = 65536;  // entries of the ring
inline constexpr long kLessonHeaderBytes = 8;
inline constexpr long kLessonEntryBytes = 16;

struct LearnedPositionHeader {
  int32_t lesson_count;  // valid entries, at most kLessonRingSize
  int32_t newest_slot;   // ring index of the newest entry; -1 in a new file
};

struct LearnedPositionEntry {
  uint64_t table_word;   // the entry's score_word (low half) and move_word (high half)
  uint64_t learned_key;  // the table key of the position (complemented with Black to move)
};

// The entry of a lesson: `value` for the side to move, the best move and the stored
// depth in sixtieths of a ply, as an exact entry of age 0.
LearnedPositionEntry FormLessonEntry(uint64_t key, int value, PackedMove move, int stored_depth);

// Writes the header of an empty ring (0, -1) at the start of `file` and flushes it;
// false when the write fails.
bool WriteEmptyLessonHeader(FILE* file);

// Reads the header of position.bin. A header that does not fit the file (a count
// outside 0..65536, a newest slot outside -1..65535, or more entries than the file
// holds) is reported, position learning is switched off and position.bin closed,
// the file left as it is. False then, and when position.bin is not open.
bool ReadLessonHeader(LearnedPositionHeader* header);

// Adds `entry` to the ring: the count grows up to 65536, the newest slot advances
// (65536 wraps to 0), the entry and then the header are written and flushed. False
// when position.bin is not open, its header is refused, or a write fails: then
// (reported in one line) the header is as it was and the file cut back to its length.
bool StoreLessonEntry(const LearnedPositionEntry& entry);

// Appends the readable record of a lesson about the context's position (the game's
// side to move) to position.lrn and flushes it: the player names, today's date, the
// "setboard" line and "{value move stored_depth}". False when position.lrn is not
// open, or when the record cannot be written whole: then (reported in one line) the
// file is cut back to where it ended, so no part of a record stays.
bool WriteLessonText(SearchContext* ctx, int value, PackedMove move, int stored_depth);

// One lesson into both files, the record and then the entry; when either cannot be
// written both files stay as they were. False then, and when a file is not open.
bool StoreLesson(SearchContext* ctx, const LearnedPositionEntry& entry, int value, PackedMove move,
                 int stored_depth);

// After a search of the engine, with the position still before its move: when
// position learning is on, both files are open, the score fell from `previous_value`
// (not below the cutoff) to `value` by at least the trigger, and the engine has made
// at most 10 moves out of book, the position is stored as a lesson with `value`, the
// best move and the depth of the kept line (saved_line), and the key for side `wtm`.
void StorePositionLesson(SearchContext* ctx, int wtm, int previous_value, int value);

// Puts every lesson of position.bin into the depth-preferred entry of its bucket.
// Only while position learning is on, with a table, a move target of at least one
// second and fewer than 10 moves out of book. Called after the table was cleared.
void SeedHashFromPositionFile();
