#include "interface/cmd_players.h"

#include <cstring>

#include "book/bookfile.h"
#include "core/printer.h"
#include "interface/cmd_eval.h"
#include "interface/commands.h"
#include "interface/input.h"
#include "interface/startup.h"

std::array<PlayerSlots, kPlayerListCount> player_lists;
PlayerSlots special_player_books;
PlayerSlots special_player_personalities;

namespace {

// List names as typed, by PlayerList.
constexpr const char* kListNames[kPlayerListCount] = {"AK", "B", "C", "GM", "IM", "SP"};

int FindListByName(const char* typed) {
  for (int i = 0; i < kPlayerListCount; i++)
    if (std::strcmp(kListNames[i], typed) == 0) return i;
  return -1;
}

// Removing a special player also forgets the files that came with the slot, so a name
// added there later does not take them over.
void EmptySlot(int list, int slot) {
  player_lists[list][slot].clear();
  if (list == kSpecialPlayerList) {
    special_player_books[slot].clear();
    special_player_personalities[slot].clear();
  }
}

void ShowList(int list) {
  const char* list_name = kListNames[list];
  PrintForClass(kShowGeneral, "%s List:\n", list_name);
  for (int slot = 0; slot < kPlayerListSlots; slot++) {
    const std::string& name = player_lists[list][slot];
    if (name.empty()) continue;
    std::string line = name;
    if (list == kSpecialPlayerList) {
      if (!special_player_books[slot].empty()) line += "  book=" + special_player_books[slot];
      if (!special_player_personalities[slot].empty()) line += "  personality=" + special_player_personalities[slot];
    }
    PrintForClass(kShowGeneral, "%s\n", line.c_str());
  }
}

// Adds `name` in the first empty slot (a name already there is added again, with a
// warning); answers the slot, or -1 when the list is full.
int AddToList(int list, const char* name) {
  const char* list_name = kListNames[list];
  if (FindPlayerListSlot(static_cast<PlayerList>(list), name) >= 0)
    PrintForClass(kShowGeneral, "Warning: %s is already in %s list.\n", name, list_name);
  for (int slot = 0; slot < kPlayerListSlots; slot++) {
    if (!player_lists[list][slot].empty()) continue;
    player_lists[list][slot] = name;
    PrintForClass(kShowGeneral, "%s added to %s list.\n", name, list_name);
    return slot;
  }
  PrintForClass(kShowGeneral, "ERROR!  %s list is full at 128 entries\n", list_name);
  return -1;
}

void RemoveFromList(int list, const char* name) {
  int slot = FindPlayerListSlot(static_cast<PlayerList>(list), name);
  if (slot < 0) return;
  EmptySlot(list, slot);
  PrintForClass(kShowGeneral, "%s removed from %s list.\n", name, kListNames[list]);
}

// The full name of a special player's file: the directory, the word, and the extension
// unless the word holds it. Empty when the file cannot be opened for reading (reported).
std::string FindPlayerFile(const char* directory, const char* word, const char* extension, const char* kind) {
  std::string name = std::string(directory) + "/" + word;
  if (std::strstr(word, extension) == nullptr) name += extension;
  FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) {
    PrintForClass(kShowAlways, "ERROR  %s file %s can not be opened\n", kind, name.c_str());
    return "";
  }
  std::fclose(file);
  return name;
}

}  // namespace

int FindPlayerListSlot(PlayerList list, const char* name) {
  for (int slot = 0; slot < kPlayerListSlots; slot++) {
    const std::string& entry = player_lists[list][slot];
    if (!entry.empty() && entry == name) return slot;
  }
  return -1;
}

void SelectStarterBook(FILE* book) {
  if (active_starter_book != nullptr && active_starter_book != book && active_starter_book != books_bin_file &&
      active_starter_book != bookc_bin_file)
    std::fclose(active_starter_book);
  active_starter_book = book;
}

int RunListCommand(SearchContext*) {
  const int list = FindListByName(CommandWord(1));
  if (list < 0) {
    PrintDirect("usage:  list AK|B|C|GM|IM|P|SP +name1 -name2 etc\n");
    return kCommandDone;
  }
  if (command_word_count == 2) {
    ShowList(list);
    return kCommandDone;
  }
  int added_special_slot = -1;  // the SP slot that received a name in this command
  for (int i = 2; i < command_word_count; i++) {
    const char* word = CommandWord(i);
    // Files follow a name added in this command and still in the list.
    const bool special_files = list == kSpecialPlayerList && added_special_slot >= 0 &&
                               !player_lists[list][added_special_slot].empty();
    if (word[0] == '-' && word[1] != '\0') {
      RemoveFromList(list, word + 1);
    } else if (word[0] == '+' && word[1] != '\0') {
      int slot = AddToList(list, word + 1);
      if (list == kSpecialPlayerList) added_special_slot = slot;
    } else if (std::strcmp(word, "clear") == 0) {
      for (int slot = 0; slot < kPlayerListSlots; slot++) EmptySlot(list, slot);
    } else if (special_files && (std::strcmp(word, "book") == 0 || std::strcmp(word, "personality") == 0)) {
      const bool book = word[0] == 'b';
      if (RefuseLongFileName("list", i + 1, CommandLineDelimiters(input_line))) break;  // the rest is dropped
      std::string name = book ? FindPlayerFile(bookpath, CommandWord(i + 1), ".bin", "book")
                              : FindPlayerFile(perspath, CommandWord(i + 1), kPersonalityExtension, "personality");
      if (name.empty()) break;  // the rest of the command is dropped
      (book ? special_player_books : special_player_personalities)[added_special_slot] = name;
      i++;
    } else {
      PrintDirect("error, name must be preceeded by +/- flag.\n");
    }
  }
  return kCommandDone;
}
