// Player lists: the six lists of names that "name" looks the opponent up in, the
// special players' own book and personality files, and the "list" command that fills
// them (typically from the rc file).
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "core/context.h"

enum PlayerList { kAutoKibitzList, kBlockerList, kComputerList, kGmList, kImList, kSpecialPlayerList };
inline constexpr int kPlayerListCount = 6;
inline constexpr int kPlayerListSlots = 128;

using PlayerSlots = std::array<std::string, kPlayerListSlots>;  // an empty text is an empty slot

extern std::array<PlayerSlots, kPlayerListCount> player_lists;  // by PlayerList; "list" fills them
extern PlayerSlots special_player_books;          // full book file name by special-player slot; "list SP"
extern PlayerSlots special_player_personalities;  // full personality file name by slot; "list SP"

// The first slot of `list` holding exactly `name`, or -1.
int FindPlayerListSlot(PlayerList list, const char* name);

// Makes `book` the starter book in use; a special player's book that was in use is closed.
void SelectStarterBook(FILE* book);

// "list" AK|B|C|GM|IM|SP [+name | -name | clear | book <file> | personality <file>]...
int RunListCommand(SearchContext* ctx);
