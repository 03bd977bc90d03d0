/*
 * Keeps a chess game's lifecycle outside the search: recording moves, numbering log and record
 * files, starting a new game, and deciding on resignations and draws. Moves go into slots found
 * through CurrentRecordSlot, and ReplayGameRecord rebuilds the board by reading those slots back
 * from the start position. The open streams, their numbers and their names are shared globals,
 * replaced together when a numbered pair is adopted. BeginNextGame must run once with flag 1
 * before any real new game, because later calls restore their settings from that snapshot. The
 * resign and draw counters carry over from search to search and are cleared between games.
 */
#include "interface/game.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "book/bookchoice.h"
#include "book/learn.h"
#include "book/poslearn.h"
#include "core/board.h"
#include "core/draw.h"
#include "core/files.h"
#include "core/makemove.h"
#include "core/notation.h"
#include "core/printer.h"
#include "core/version.h"
#include "interface/cmd_game.h"
#include "interface/cmd_players.h"
#include "interface/cmd_protocol.h"
#include "interface/cmd_settings.h"
#include "interface/mainloop.h"
#include "interface/pgn.h"
#include "interface/speech.h"
#include "interface/startup.h"
#include "search/eval/evaluate.h"
#include "search/eval/king.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/ponder.h"
#include "search/timecontrol.h"

int new_game_pending = 0;
std::string log_file_name;
std::string game_file_name;
int8_t resign_threshold = 9;
int8_t resign_count = 5;
int8_t draw_count = 5;
int draw_offers_enabled = 1;
int8_t resign_counter = 0;
int8_t draw_counter = 0;
int draw_offer_pending = 0;
int accept_draw_offers = 0;

void RecordAndApplyMove(SearchContext* ctx, PackedMove move) {
  // The text is made before the move is applied, because the notation describes a move from the
  // position it is played in. The turn is not flipped here; ReplayGameRecord likewise flips wtm
  // itself after ApplyRootMove.
  WriteRecordSlot(CurrentRecordSlot(), FormatMoveText(ctx, move, 0, wtm));
  ApplyRootMove(ctx, move, wtm);
}

// The move number changes only across Black's half-move. If Black passes at move 5, the number
// becomes 6 with White to move; toggling again finds that pass in the previous slot and goes back
// to 5 with Black to move. A pass by White leaves the number alone in both directions.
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

// Both conditions are needed: a "pass" in slot 0 alone may be one White made in an ordinary game,
// and that one can still be taken back.
int FirstRecordSlot() {
  char first[16];
  const bool black_first =
      !StartTextSide() && ReadRecordSlot(0, first, sizeof first) && std::strcmp(first, "pass") == 0;
  return black_first ? 1 : 0;
}

// The comparison is <= so that slot 0 of a game that begins with White's pass also counts as the
// first position.
bool IsAtFirstPosition() { return CurrentRecordSlot() <= FirstRecordSlot(); }

namespace {

// The settings every new game restores, recorded at the end of start-up.
struct GameSnapshot {
  // The field order matters: BeginNextGame fills the struct from a positional brace list, so a
  // field added or moved here must be added or moved there too.
  int book_width;
  int kibitz_level;
  int ics_channel;
  int8_t resign_threshold;
  int8_t resign_count;
  int8_t draw_count;
  int learning_flags;
  int accept_draw_offers;
};
GameSnapshot game_snapshot;

// The alarm character, straight to standard output.
void PrintAlarm() {
  std::putchar(alarm_character);
  std::fflush(stdout);
}

// ParseClockText never answers more than this, so that minutes scale to hundredths.
constexpr int kClockTextLimit = INT_MAX / 6000;

bool NumberedFileExists(const char* kind, int number) {
  return access(NumberedFileName(kind, number).c_str(), F_OK) == 0;
}

// Creates a numbered file; null when it exists already (errno EEXIST) or cannot be made.
FILE* CreateNumberedFile(const char* kind, int number) {
  // The "x" mode makes the existence test and the creation one step, so a file that appears after
  // FindFreeLogNumber looked is still not overwritten. The "+" lets the record be read back as
  // well as written.
  return std::fopen(NumberedFileName(kind, number).c_str(), "wb+x");
}

// The game record becomes an unnamed temporary file, in place of the one open.
void UseUnnamedGameRecord() {
  if (game_record_file) std::fclose(game_record_file);
  game_record_file = std::tmpfile();
  // The empty name tells ResumeLogFile that there is no numbered record to put a log beside.
  game_file_name.clear();
}

// Closes the finished game's files and opens the next numbered pair. Without a log the
// numbered files are not kept up: the new game's record is an unnamed file.
void RotateGameFiles() {
  if (log_stream == nullptr) {
    UseUnnamedGameRecord();
    return;
  }
  OpenNumberedGameFiles(log_number + 1);
}

// The whole content of an open file, read from its start.
std::string ReadWholeFile(FILE* file) {
  std::string content;
  if (file == nullptr || std::fseek(file, 0, SEEK_SET) != 0) return content;
  char chunk[4096];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) content.append(chunk, got);
  return content;
}

}  // namespace

std::string NumberedFileName(const char* kind, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "/%s.%03d", kind, number);
  return logpath + std::string(name);
}

void AdoptNumberedGameFiles(FILE* log, FILE* record, int number) {
  log_stream = log;
  game_record_file = record;
  log_number = number;
  log_file_name = NumberedFileName("log", number);
  game_file_name = NumberedFileName("game", number);
}

void ResumeLogFile() {
  if (log_stream) std::fclose(log_stream);
  // Cleared at once because OpenNumberedGameFiles closes any non-null log_stream, and this one is
  // closed already.
  log_stream = nullptr;
  // After "log off" the game's record still has its number: the log comes back beside it.
  if (!game_file_name.empty() && IsSameFile(game_file_name.c_str(), game_record_file)) {
    // Creation is exclusive here too: if a file with the old log name exists by now, this yields
    // null and control goes on to open a new pair.
    log_stream = std::fopen(log_file_name.c_str(), "wb+x");
    if (log_stream) return;
  }
  // Else a new pair; its record takes over the moves of the game so far.
  const std::string moves = ReadWholeFile(game_record_file);
  // The moves had to be read before this call, which closes the old record. If no pair can be
  // opened, they are copied into the unnamed record instead.
  OpenNumberedGameFiles(1);
  if (game_record_file && !moves.empty()) {
    std::fwrite(moves.data(), 1, moves.size(), game_record_file);
    std::fflush(game_record_file);
  }
}

bool StopLogFile() {
  if (log_stream == nullptr) return false;
  // A file put in the log's place since is not the engine's to delete.
  const bool named = IsSameFile(log_file_name.c_str(), log_stream);
  // The comparison above needs the stream still open, so closing comes after it. The game record
  // stays open under its number, which is what lets ResumeLogFile bring the log back.
  std::fclose(log_stream);
  log_stream = nullptr;
  if (named) std::remove(log_file_name.c_str());
  return true;
}

void RestartGameRecord() {
  game_move_number = 1;
  if (!wtm) {
    // Pretending it is White's turn makes the current slot the record's first, so ToggleSideToMove
    // has no earlier pass to take back. It writes White's pass there and hands the turn back to
    // Black, still at move 1.
    wtm = 1;
    ToggleSideToMove();
  }
}

// A number counts as free only when both files are absent: with log.001 and game.002 present, the
// answer is 3. A `first` below 1 is treated as 1.
int FindFreeLogNumber(int first) {
  for (int n = std::max(first, 1); n <= kLastLogNumber; n++)
    if (!NumberedFileExists("log", n) && !NumberedFileExists("game", n)) return n;
  return kLastLogNumber + 1;
}

bool OpenNumberedGameFiles(int first) {
  for (int n = FindFreeLogNumber(first); n <= kLastLogNumber; n = FindFreeLogNumber(n + 1)) {
    FILE* log = CreateNumberedFile("log", n);
    FILE* record = log ? CreateNumberedFile("game", n) : nullptr;
    if (record == nullptr) {
      // errno is read before the cleanup below, since fclose and remove may change it. It belongs
      // to whichever creation failed, as the record is not attempted when the log fails.
      bool taken = errno == EEXIST;  // made meanwhile by another program: try the next number
      if (log) {
        std::fclose(log);
        // Removes the half-made pair, so the number is not left with a log but no record.
        std::remove(NumberedFileName("log", n).c_str());
      }
      if (taken) continue;
      PrintForClass(kShowAlways, "WARNING: unable to create log.%03d and game.%03d in %s; this game is not saved.\n", n,
                    n, logpath);
      break;
    }
    // The old files are closed only once both new ones exist, so a failure leaves the current log
    // usable.
    if (log_stream) std::fclose(log_stream);
    if (game_record_file) std::fclose(game_record_file);
    AdoptNumberedGameFiles(log, record, n);
    return true;
  }
  // Searching again tells the two ways out of the loop apart: after a failed creation the number
  // is normally still free and the warning has already been printed.
  if (FindFreeLogNumber(first) > kLastLogNumber) {
    if (log_stream)
      PrintForClass(kShowAlways,
                    "WARNING: log numbers %d to %d are all in use in %s; the log goes on in log.%03d and this "
                    "game is not saved.\n",
                    first, kLastLogNumber, logpath, log_number);
    else
      PrintForClass(kShowAlways, "WARNING: log numbers %d to %d are all in use in %s; no log or game file is kept.\n",
                    first, kLastLogNumber, logpath);
  }
  UseUnnamedGameRecord();
  return false;
}

bool RefuseWritingEngineFile(const char* path) {
  // Built anew at each call, because these streams are replaced while the program runs, for
  // example by RotateGameFiles.
  FILE* const files[] = {log_stream,          game_record_file,   book_bin_file,
                         books_bin_file,      bookc_bin_file,     active_starter_book,
                         book_lrn_text_file,  position_bin_file,  position_lrn_text_file};
  for (FILE* file : files) {
    if (!IsSameFile(path, file)) continue;
    PrintRefusal("file in use", path, "%s is a file Tavrok has open: nothing is written to it.\n", path);
    return true;
  }
  return false;
}

int ClampMoveNumber(long value) {
  if (value > kMaxMoveNumber) return kMaxMoveNumber;
  if (value < -kMaxMoveNumber) return -kMaxMoveNumber;
  return static_cast<int>(value);
}

// Keeps the resign and draw counters from wrapping: 127 + 1 stays 127 instead of becoming -128.
int8_t ClampToSignedByte(int value) {
  if (value > INT8_MAX) return INT8_MAX;
  if (value < INT8_MIN) return INT8_MIN;
  return static_cast<int8_t>(value);
}

void ReplayGameRecord() {
  SearchContext* ctx = search_context;
  // Taken before wtm is set to 1 below, because the current slot depends on the side to move.
  int slots = CurrentRecordSlot();
  if (slots > kReplaySlotLimit) slots = kReplaySlotLimit;
  wtm = 1;
  SetUpStartPosition(&ctx->ply_state[0]);
  for (int i = 0; i < slots; i++) {
    char word[kRecordSlotBytes + 1];
    ReadRecordSlot(i, word, sizeof word);
    if (std::strcmp(word, "pass") != 0) {
      PackedMove move = ParseSanMove(ctx, word, 0, wtm, 1, 0);
      if (move == 0) break;
      ApplyRootMove(ctx, move, wtm);
    }
    // A pass only flips the turn. This is how a record that begins with White's pass reaches
    // Black's first move although the replay starts with White.
    wtm = !wtm;
  }
}

// "1:30" carries 1 at the colon and ends as 1 * 60 + 30 = 90; "1:30:00" carries 1, then 90, and
// gives 5400. Limiting after each digit and each colon keeps long input from overflowing. A
// reported character does not end the number, so "1x5" reads as 15.
int ParseClockText(const char* text) {
  long carried = 0, accumulator = 0;
  for (const char* p = text; *p; p++) {
    if (*p >= '0' && *p <= '9') {
      accumulator = 10 * accumulator + (*p - '0');
      if (accumulator > kClockTextLimit) accumulator = kClockTextLimit;
    } else if (*p == ':') {
      carried = carried * 60 + accumulator;
      if (carried > kClockTextLimit) carried = kClockTextLimit;
      accumulator = 0;
    } else {
      PrintForClass(kShowAlways, "illegal character in time, please re-enter\n");
    }
  }
  long result = carried * 60 + accumulator;
  return result > kClockTextLimit ? kClockTextLimit : static_cast<int>(result);
}

void BeginNextGame(int flag) {
  new_game_pending = 0;
  if (flag == 1) {
    game_snapshot = {book_width,   kibitz_level, ics_channel,    resign_threshold,
                     resign_count, draw_count,   learning_flags, accept_draw_offers};
    return;
  }
  // Learning comes before the resets below, which clear the move count and the score it uses. The
  // score is negated when the engine plays Black, the same sign convention as the 300 passed on
  // resignation.
  if ((learning_flags & 1) && moves_since_book)
    LearnBook(search_context, engine_side, engine_side ? last_move_score : -last_move_score, 0, 0, kLearnNow);
  if (ics_mode) std::printf("*whisper Hello from Tavrok v%s !\n", kVersionString);
  if (xboard_mode) {
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 when the count is unknown, hence the minimum of 1.
    std::printf("tellicsnoalias set 1 Tavrok v%s (%d cpus)\n", kVersionString,
                cpus < 1 ? 1 : static_cast<int>(cpus));
  }
  std::fflush(stdout);
  game_is_over = 0;
  moves_since_book = 0;
  ponder_move = 0;
  last_move_score = 0;
  saved_line.pathl = 0;
  saved_line.found_depth = 0;
  start_fen[0] = '\0';
  SetPgnResult("*");  // the result of the game that ended is not the new game's
  SetUpStartPosition(&search_context->ply_state[0]);
  // The wipe must precede the seeding, or the entries loaded from the position file would be lost.
  WipeHashTables();
  SeedHashFromPositionFile();
  SelectStarterBook(books_bin_file);
  wtm = 1;
  game_move_number = 1;
  engine_time_left = control_time;
  opponent_time_left = control_time;
  moves_to_control = control_moves;
  force_mode = 0;
  trojan_horse_watch = 0;
  opponent_is_computer = 0;
  side_draw_score[0] = side_draw_score[1] = 0;
  // Tested before game_has_moves is cleared below. A game without moves keeps its files, so
  // repeated new games do not use up numbers.
  if (game_has_moves) RotateGameFiles();
  book_width = game_snapshot.book_width;
  kibitz_level = game_snapshot.kibitz_level;
  ics_channel = game_snapshot.ics_channel;
  resign_threshold = game_snapshot.resign_threshold;
  resign_count = game_snapshot.resign_count;
  draw_count = game_snapshot.draw_count;
  learning_flags = game_snapshot.learning_flags;
  accept_draw_offers = game_snapshot.accept_draw_offers;
  game_has_moves = 0;
  resign_counter = 0;
  draw_counter = 0;
  time_usage_adjust = 0;
  predicted = 0;
  best_move_depth = 0;
  lazy_margin = 200;
  positional_margin = 300;
  search_context->nodes = 0;
  search_context->cutoffs = 0;
  search_context->first_move_cutoffs = 0;
  cpu_usage_percent = 0;
  book_candidates_text[0] = '\0';
}

void DecideDrawOfferOrResign(SearchContext* ctx, int score) {
  enum { kNone, kResign, kOfferDraw } verdict = kNone;
  if (ClassifyMaterialDraw(&ctx->current_board, score, side_draw_score[wtm]) == 1) verdict = kOfferDraw;
  // When this fails, both counters keep their values rather than being reset, so a run of searches
  // can continue later.
  if (time_increment > 200 || opponent_time_left >= 3000) {
    if (resign_threshold) {
      // With a threshold of 9, a score of -901 counts and -900 does not. Mate scores at or below
      // -kMateThreshold count only under -32753; the others reset the run.
      bool lost = score < -32753 || (score < -100 * resign_threshold && score > -kMateThreshold);
      if (lost) {
        resign_counter = ClampToSignedByte(resign_counter + 1);
        if (resign_counter >= resign_count) verdict = kResign;
      } else {
        resign_counter = 0;
      }
    }
    int draw_score = side_draw_score[wtm];
    // Compares magnitudes, so with a draw score of 20, scores of 19 to 21 and of -21 to -19 all
    // count as drawish.
    int gap = (score < 0 ? -score : score) - (draw_score < 0 ? -draw_score : draw_score);
    if (gap >= -1 && gap <= 1 && moves_since_book >= 4) {
      draw_counter = ClampToSignedByte(draw_counter + 1);
      if (draw_counter >= draw_count) {
        // Restarting the count means another full run of drawish searches is needed before this
        // test offers again.
        draw_counter = 0;
        verdict = kOfferDraw;
      }
    } else {
      draw_counter = 0;
    }
  }
  if (verdict == kResign) {
    LearnBook(ctx, engine_side, engine_side ? -300 : 300, 0, 1, kLearnFromResult);
    if (xboard_mode) PrintForClass(kShowAlways, "tellics resign\n");
    if (alarm_character) PrintAlarm();
    if (speech_enabled) PlaySpeechForText("Resign");
    if (engine_side) {
      PrintForClass(kShowAlways, "%s", kResultWhiteResigns);
      SetPgnResult("0-1");
    } else {
      PrintForClass(kShowAlways, "%s", kResultBlackResigns);
      SetPgnResult("1-0");
    }
    game_is_over = 1;
  } else if (verdict == kOfferDraw && draw_offers_enabled) {
    if (ics_mode && !xboard_mode) {
      PrintForClass(kShowAlways, "\n*draw\n");
    } else if (xboard_mode) {
      PrintForClass(kShowAlways, "offer draw\n");
    } else {
      PrintForClass(kShowGeneral, "\nI offer a draw.\n\n");
      if (alarm_character) PrintAlarm();
      if (speech_enabled) PlaySpeechForText("Drawoffer");
    }
  }
}

void AnswerDrawOffer(int score) {
  if (!draw_offer_pending) return;
  draw_offer_pending = 0;
  // Before move 40, or with acceptance off, only a score of -300 or worse lets the engine accept.
  // Otherwise drawscore_value is the highest acceptable score.
  int threshold = game_move_number >= 40 && accept_draw_offers ? drawscore_value : -300;
  // Without an increment, an opponent with less than 1000 on the clock is declined whatever the
  // score.
  if (score > threshold || (time_increment == 0 && opponent_time_left < 1000)) {
    if (xboard_mode) {
      PrintForClass(kShowAlways, "tellics decline\n");
      PrintForClass(kShowGeneral, "Decline\n");
    } else {
      PrintForClass(kShowAlways, "Draw declined.\n");
    }
    return;
  }
  if (xboard_mode) {
    PrintForClass(kShowAlways, "tellics draw\n");
  } else {
    PrintForClass(kShowGeneral, "Draw accepted.\n");
    if (alarm_character) PrintAlarm();
    if (speech_enabled) PlaySpeechForText(" Drawaccept");
  }
  PrintForClass(kShowAlways, "%s", kResultDrawAgreed);
  SetPgnResult("1/2-1/2");
}
