// Game bookkeeping: the game-record file of fixed ten-byte slots (one per half-move,
// the move text right-aligned in nine columns and a line feed), passing the turn with
// "pass" entries, replaying the record, starting the next game with its per-game
// settings and numbered files, the engine's resignations and draw offers, clock
// texts, and the result lines the program prints.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/context.h"
#include "core/game_record.h"  // the record's file and slots, which learning reads too
#include "core/game_state.h"   // the game state below the command level

extern int new_game_pending;  // 1 when a new game was asked for during a search
// Paths of the numbered log and game record as they were opened, whatever logpath says
// since; the record's is empty while the record is an unnamed file. Set by
// AdoptNumberedGameFiles; "log off" keeps the log's name for "log on".
extern std::string log_file_name;
extern std::string game_file_name;

inline constexpr int kReplaySlotLimit = 500;  // ReplayGameRecord replays at most this many half-moves
inline constexpr int kLastLogNumber = 300;    // the highest number of a log and game-record pair
inline constexpr int kMaxMoveNumber = 1000000;  // move numbers from commands stay within ±this

// Resignation and draw-offer settings (per game, restored by a new game) and counters.
extern int8_t resign_threshold;  // pawns behind at which the engine resigns; 0 never ("resign")
extern int8_t resign_count;      // consecutive searches below the threshold before resigning
extern int8_t draw_count;        // consecutive drawish searches before offering a draw
extern int draw_offers_enabled;  // 1: the engine may offer draws ("draw offer"/"draw nooffer")
extern int8_t resign_counter;    // consecutive searches below the threshold so far
extern int8_t draw_counter;      // consecutive drawish searches so far
extern int
    draw_offer_pending;  // the opponent offered a draw ("draw"); answered after the engine's next search
extern int accept_draw_offers;  // 1: from move 40 on, offers are judged by the draw score ("draw accept")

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

// The first number from `first` on whose log file and game record in logpath both do
// not exist; kLastLogNumber + 1 when there is none.
int FindFreeLogNumber(int first);

// Opens the log file and the game record of the first free number from `first` on, both
// newly created (an existing file is never opened for writing), closes the ones they
// replace and sets log_number. When no number is free or the files cannot be created,
// a warning is printed, the log (when one is open) goes on, and the game record is an
// unnamed temporary file, so that every command that reads the record still works.
// Answers true when the numbered pair was opened.
bool OpenNumberedGameFiles(int first);

// "%s/<kind>.%03d" in logpath: the numbered log ("log") or game record ("game").
std::string NumberedFileName(const char* kind, int number);

// Makes `log` and `record`, opened as the numbered pair `number` in logpath, the
// engine's log and game record, and keeps their names. The files they replace are the
// caller's to close.
void AdoptNumberedGameFiles(FILE* log, FILE* record, int number);

// "log on": closes an open log and starts a new one without losing the game in
// progress. After "log off" the log comes back beside the game's numbered record;
// otherwise a new numbered pair is opened (see OpenNumberedGameFiles) and its record
// takes over the moves so far. Existing files are never written over.
void ResumeLogFile();

// "log off": closes the log and deletes its file (only while that name is still the open
// log); false when no log was open.
bool StopLogFile();

// Makes the current position the game's first: move 1, and with Black to move the
// record begins with White's pass. Slots past it are stale and never read.
void RestartGameRecord();

// True, after saying so, when `path` names a file the engine has open (the log, the
// game record, a book or learning file), whatever the spelling: a command that writes
// a file the user names must not write onto it.
bool RefuseWritingEngineFile(const char* path);

// Records the move of the side to move in its slot and makes it at the root.
void RecordAndApplyMove(SearchContext* ctx, PackedMove move);

// Passes the turn: takes back an opponent's pass just before, or writes "pass" into
// the side to move's slot; flips the side to move either way.
void ToggleSideToMove();

// The record slot of the game's first position: 1 in a game set up with Black to move,
// whose record begins with White's pass, else 0. Before that pass the board would stand
// with the wrong side to move, perhaps with the side not to move in check.
int FirstRecordSlot();

// True at the game's first position (or before it), where nothing can be taken back:
// move 1 with White to move, or Black's first turn in a game set up with Black to move.
bool IsAtFirstPosition();

// Rebuilds the game position from the record, up to the current half-move; stops at
// the first slot that is no legal move.
void ReplayGameRecord();

// flag 1: records the per-game settings; flag 0: starts a new game (settings restored,
// clocks reset, the start position, and the next numbered log and game record when
// the game that ends had moves).
void BeginNextGame(int record_snapshot);

// After a search of the engine that found a move: resign or offer a draw when due.
// `score` is from the engine's point of view.
void DecideDrawOfferOrResign(SearchContext* ctx, int score);

// Answers a pending draw offer of the opponent after the engine's search gave
// `score` (engine's view), and clears it.
void AnswerDrawOffer(int score);

// A clock text such as "1:30" or "90": carried × 60 + the last number. Other
// characters are reported and skipped. The result is capped so that callers can
// scale it to hundredths of a second.
int ParseClockText(const char* text);

// A move number typed in a command, limited so that record slots never overflow.
int ClampMoveNumber(long value);
// `value` limited to the range of a signed-byte setting.
int8_t ClampToSignedByte(int value);
