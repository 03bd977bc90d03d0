#include "interface/game.h"

#include <cstring>

#include "core/makemove.h"
#include "core/notation.h"

int game_move_number = 1;
int force_mode = 0;
int game_is_over = 0;
int new_game_pending = 0;
FILE* game_record_file = nullptr;

namespace {
constexpr int kSlotBytes = 10;
}

void WriteRecordSlot(int slot, const char* text) {
  if (game_record_file == nullptr || slot < 0) return;
  char record[kSlotBytes + 1];
  std::snprintf(record, sizeof record, "%9.9s\n", text);
  std::fseek(game_record_file, static_cast<long>(slot) * kSlotBytes, SEEK_SET);
  std::fwrite(record, 1, kSlotBytes, game_record_file);
  std::fflush(game_record_file);
}

bool ReadRecordSlot(int slot, char* word, int size) {
  word[0] = '\0';
  if (game_record_file == nullptr || slot < 0) return false;
  char record[kSlotBytes + 1] = {};
  if (std::fseek(game_record_file, static_cast<long>(slot) * kSlotBytes, SEEK_SET) != 0) return false;
  size_t got = std::fread(record, 1, kSlotBytes, game_record_file);
  record[got] = '\0';
  char* start = record + std::strspn(record, " ");
  size_t length = std::strcspn(start, " \n");
  if (length > static_cast<size_t>(size - 1)) length = size - 1;
  std::memcpy(word, start, length);
  word[length] = '\0';
  return length > 0;
}

void RecordAndApplyMove(SearchContext* ctx, PackedMove move) {
  WriteRecordSlot(CurrentRecordSlot(), FormatMoveText(ctx, move, 0, wtm));
  ApplyRootMove(ctx, move, wtm);
}

void ToggleSideToMove() {
  int slot = CurrentRecordSlot();
  char previous[16];
  if (slot > 0 && ReadRecordSlot(slot - 1, previous, sizeof previous) && std::strcmp(previous, "pass") == 0) {
    if (wtm) game_move_number--;
  } else {
    WriteRecordSlot(slot, "pass");
    if (!wtm) game_move_number++;
  }
  wtm = !wtm;
}

void BeginNextGame(int) { new_game_pending = 0; }

void DecideDrawOfferOrResign(SearchContext*, int) {}
