// Game bookkeeping: the game-record file of fixed ten-byte slots (one per half-move,
// the move text right-aligned in nine columns and a line feed), passing the turn with
// "pass" entries, and the result lines the program prints.
#pragma once

#include <cstdio>

#include "core/board.h"
#include "search/context.h"

extern int game_move_number;    // the game's move number, from 1; the main loop and game commands advance it
extern int force_mode;          // 1: the engine only records moves and never thinks; "force" and "go" switch it
extern int game_is_over;        // 1 once the game ended by mate or stalemate; a new game clears it
extern int new_game_pending;    // 1 when a new game was asked for during a search
extern FILE* game_record_file;  // the open game record, or null; start-up and new games replace it

// Result lines (all class 4095 except the time forfeits).
inline constexpr const char kResultWhiteMates[] = "1-0 {White mates}\n";
inline constexpr const char kResultBlackMates[] = "0-1 {Black mates}\n";
inline constexpr const char kResultStalemate[] = "1/2-1/2 {stalemate}\n";
inline constexpr const char kResultRepetition[] = "1/2-1/2 {Drawn by 3-fold repetition}\n";
inline constexpr const char kResultFiftyMoves[] = "1/2-1/2 {Drawn by 50-move rule}\n";
inline constexpr const char kResultMaterial[] = "1/2-1/2 {Insufficient material}\n";
inline constexpr const char kResultDrawAgreed[] = "1/2-1/2 {Draw agreed}\n";
inline constexpr const char kResultWhiteResigns[] = "0-1 {White resigns}\n";
inline constexpr const char kResultBlackResigns[] = "1-0 {Black resigns}\n";
inline constexpr const char kResultBlackOutOfTime[] = "1-0 {Black ran out of time}\n";
inline constexpr const char kResultWhiteOutOfTime[] = "0-1 {White ran out of time}\n";

// Slot of the half-move the side to move plays at the current move number.
inline int CurrentRecordSlot() { return 2 * game_move_number - wtm - 1; }

// Writes `text` ("%9s\n") into slot `slot` of the game record (nothing without one).
void WriteRecordSlot(int slot, const char* text);
// Reads the word of slot `slot` into `word` (at most size - 1 characters); false when
// there is no record or the slot cannot be read.
bool ReadRecordSlot(int slot, char* word, int size);

// Records the move of the side to move in its slot and makes it at the root.
void RecordAndApplyMove(SearchContext* ctx, PackedMove move);

// Passes the turn: takes back an opponent's pass just before, or writes "pass" into
// the side to move's slot; flips the side to move either way.
void ToggleSideToMove();

// flag 1: records the per-game settings; flag 0: starts a new game. Stands in for the
// new-game routine of the game commands still to come: it clears the request only.
void BeginNextGame(int record_snapshot);

// After a search of the engine that found a move: resign or offer a draw when due.
// Stands in for the game commands still to come: the engine never resigns or offers.
void DecideDrawOfferOrResign(SearchContext* ctx, int score);
