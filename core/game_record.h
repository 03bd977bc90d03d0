// The game record: a file of fixed ten-byte slots, one per half-move, holding the
// move text right-aligned in nine columns (or "pass" for a side that gave up its
// turn) and a line feed. Slot i lies at byte 10 x i; slots past the current one may
// still hold moves that were taken back. The game commands write it, learning reads it.
#pragma once

#include <cstdio>

#include "core/board.h"       // wtm
#include "core/game_state.h"  // game_move_number

inline constexpr int kRecordSlotBytes = 10;

extern FILE* game_record_file;  // the open game record, or null; start-up, new games and the learning import
                                // (a scratch record while it replays) replace it

// Slot of the half-move the side to move plays at the current move number: the
// number of half-moves of the game so far.
inline int CurrentRecordSlot() { return 2 * game_move_number - wtm - 1; }

// Writes `text` ("%9s\n") into slot `slot` of the game record (nothing without one).
void WriteRecordSlot(int slot, const char* text);
// Reads the word of slot `slot` into `word` (at most size - 1 characters); false when
// there is no record or the slot cannot be read.
bool ReadRecordSlot(int slot, char* word, int size);
