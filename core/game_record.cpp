/*
 * Keeps moves in the open record by seeking to a slot's byte offset, slot 3 at byte 30; writes are
 * flushed at once, so other readers of the file see them.
 */
#include "core/game_record.h"

#include <cstring>

FILE* game_record_file = nullptr;

void WriteRecordSlot(int slot, const char* text) {
  if (game_record_file == nullptr || slot < 0) return;
  char record[kRecordSlotBytes + 1];
  // The precision cuts longer text to nine characters, so a write cannot spill into the next slot.
  std::snprintf(record, sizeof record, "%9.9s\n", text);
  std::fseek(game_record_file, static_cast<long>(slot) * kRecordSlotBytes, SEEK_SET);
  std::fwrite(record, 1, kRecordSlotBytes, game_record_file);
  std::fflush(game_record_file);
}

bool ReadRecordSlot(int slot, char* word, int size) {
  word[0] = '\0';
  if (game_record_file == nullptr || slot < 0) return false;
  char record[kRecordSlotBytes + 1] = {};
  if (std::fseek(game_record_file, static_cast<long>(slot) * kRecordSlotBytes, SEEK_SET) != 0) return false;
  size_t got = std::fread(record, 1, kRecordSlotBytes, game_record_file);
  if (got == 0) return false;
  record[got] = '\0';
  char* start = record + std::strspn(record, " ");
  size_t length = std::strcspn(start, " \n");
  // Longer words are cut to leave room for the terminator.
  if (length > static_cast<size_t>(size - 1)) length = size - 1;
  std::memcpy(word, start, length);
  word[length] = '\0';
  return length > 0;
}
