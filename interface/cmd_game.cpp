/*
 * Carries out typed game commands on shared state: the board in the search context, wtm,
 * game_move_number and the game record, in which one slot holds one half-move, White's in even
 * slots and Black's in odd ones. Taking back works by replay: undo, remove and force build a
 * "reset" line, and its handler sets up the start position and plays the record again up to the
 * wanted slot. Handlers that run such a line go through the interpreter, so their own command
 * words are gone afterwards. Setting up a position likewise ends in "savepos *", which makes that
 * position the game's start. The remaining handlers set switches and scores, pass results to book
 * learning, or end the program.
 */
#include "interface/cmd_game.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "book/learn.h"
#include "core/board.h"
#include "core/fen.h"
#include "core/files.h"
#include "core/makemove.h"
#include "core/notation.h"
#include "core/printer.h"
#include "interface/cmd_protocol.h"
#include "interface/commands.h"
#include "interface/display.h"
#include "interface/game.h"
#include "interface/input.h"
#include "interface/mainloop.h"
#include "interface/pgn.h"
#include "interface/startup.h"
#include "search/iterate.h"
#include "search/ponder.h"
#include "search/root.h"
#include "search/status.h"
#include "search/timecontrol.h"

namespace {

// Decides what "force" prints: typed input is told of an illegal move, while a command file has
// its accepted move echoed instead.
bool ReadingFromStandardInput() { return command_input == stdin; }

// The steps "setboard" and a bare position share, with the position's words. A front
// end must never think the engine has a position it refused: under xboard a refused
// position leaves the game as it was, and the front end is told.
void SetUpGivenPosition(SearchContext* ctx, int count, char** words) {
  if (xboard_mode) {
    if (!SetUpBoardPosition(ctx, count, words, FenRefusal::kKeepPosition))
      PrintForClass(kShowAlways, "tellusererror Illegal position\n");
  } else {
    // The answer is not needed here: with kStartPosition the setup runs to its end and restarts
    // the record even after a refusal.
    SetUpBoardPosition(ctx, count, words, FenRefusal::kStartPosition);
  }
}

}  // namespace

bool SetUpBoardPosition(SearchContext* ctx, int count, char** words, FenRefusal refusal) {
  // Parsing comes before the "savepos *" below because the words may point into command_words,
  // which that command line overwrites.
  const bool accepted = ParseFenPosition(&ctx->ply_state[0], count, words, 0, refusal);
  if (!accepted && refusal == FenRefusal::kKeepPosition) return false;
  ClearKeptLine();
  game_is_over = 0;
  // The position becomes the game's first, with the record restarted there (move 1;
  // White's pass first when Black is to move).
  RunCommandLine(ctx, "savepos *");
  PrintTablebaseLine(ctx, wtm);
  return accepted;
}

// The text replaces input_line, cut to its size, and the handler that runs then finds its own
// words in command_words. A caller that still needs a word of its own command must copy it first.
int RunCommandLine(SearchContext* ctx, const char* line) {
  std::snprintf(input_line, sizeof input_line, "%s", line);
  return ExecuteCommand(ctx);
}

// The line and the ponder move belong to the position they were found in, so handlers that change
// the position or the side to move call this.
void ClearKeptLine() {
  ponder_move = 0;
  saved_line.pathl = 0;
  saved_line.found_depth = 0;
}

void PrintControlNotice() {
  moves_since_book = 0;
  // Counts the current move as still to be played. With 40 control moves, 20 secondary moves and
  // move number 45 this gives -4, and the loop lifts it to 16, for moves 45 to 60. With no
  // secondary control the number may stay at 0 or below.
  moves_to_control = control_moves - game_move_number + 1;
  while (moves_to_control <= 0 && secondary_moves != 0) moves_to_control += secondary_moves;
  PrintForClass(kShowGeneral, "NOTICE: %d moves to next time control\n", moves_to_control);
}

int RunNewCommand(SearchContext* /*ctx*/) {
  new_game_pending = 1;
  // During a search the board is in use, so the new game is just marked as pending and the answer
  // asks for the search to stop.
  if (!searching_own_move && !ponder_search_active) BeginNextGame(0);
  return kAbortSearch;
}

// Under xboard this switches force mode on. Otherwise it replaces the last move played with the
// given one, leaving the side to move and the move number as they were.
int RunForceCommand(SearchContext* ctx) {
  if (searching_own_move || ponder_search_active) return kAbortSearch;
  if (xboard_mode) {
    force_mode = 1;
    return kAbortSearch;
  }
  if (command_word_count < 2) {
    std::printf("usage:  force <move>\n");
    return kCommandDone;
  }
  ClearKeptLine();
  if (IsAtFirstPosition()) {
    // Nothing has been played that the move could replace.
    if (ReadingFromStandardInput()) std::printf("illegal move.\n");
    return kCommandDone;
  }
  // Copied because the "reset" line below overwrites the command words.
  std::string text = CommandWord(1);
  int saved_move_number = game_move_number;
  int saved_side = wtm;
  // The move number and side of the last half-move, which is what "reset" expects. With White to
  // move at move 10 that is Black's move 9, so n is 9 and wtm becomes 0. With Black to move at
  // move 10 it is White's move 10, so n stays 10.
  int n = game_move_number - (wtm ? 1 : 0);
  wtm = !wtm;
  char line[32];
  std::snprintf(line, sizeof line, "reset %d", n);
  RunCommandLine(ctx, line);
  PackedMove move = ParseSanMove(ctx, text.c_str(), 0, wtm, 0, 0);
  if (move) {
    if (!ReadingFromStandardInput()) std::printf("%s\n", text.c_str());
    // The move is recorded while wtm and the move number still describe the replaced half-move;
    // they go forward afterwards.
    RecordAndApplyMove(ctx, move);
    ClearKeptLine();
    wtm = !wtm;
    game_move_number = saved_move_number;
  } else {
    if (ReadingFromStandardInput()) std::printf("illegal move.\n");
    // The last move was taken back: play the record up to where the game stood.
    wtm = saved_side;
    // The reset wrote nothing to the record, so the move taken back is still there to be replayed.
    game_move_number = saved_move_number;
    ReplayGameRecord();
  }
  return kCommandDone;
}

int RunPlayotherCommand(SearchContext* /*ctx*/) {
  force_mode = 0;
  return kCommandDone;
}

namespace {
// Toggles just when the other side is to move, so repeating "white" or "black" does not turn the
// move back.
int GiveTurnTo(int side) {
  ClearKeptLine();
  if (wtm != side) ToggleSideToMove();
  force_mode = 0;
  return kCommandDone;
}
}  // namespace

int RunWhiteCommand(SearchContext* /*ctx*/) { return GiveTurnTo(1); }
int RunBlackCommand(SearchContext* /*ctx*/) { return GiveTurnTo(0); }

// Goes to move n with the side now in wtm to move. The board is rebuilt from the start position
// and the record is read but not changed.
int RunResetCommand(SearchContext* ctx) {
  if (command_word_count < 2) {
    std::printf("usage:  reset <movenumber>\n");
    return kCommandDone;
  }
  ClearKeptLine();
  mate_score_seen = 0;
  game_is_over = 0;
  int n = ClampMoveNumber(std::strtol(CommandWord(1), nullptr, 10));
  // Read before the replay resets wtm, since it decides the number of slots: "reset 10" replays 18
  // half-moves when White is to move and 19 when Black is. A negative n gives a negative count,
  // which is raised to the first slot of the game.
  int side_before = wtm;
  game_move_number = n;
  if (n <= 0) {
    game_move_number = 1;
    if (n == 0) return kCommandDone;
  }
  // Never before the game's first position: in a game set up with Black to move the
  // replay always passes White's turn.
  int slots = std::max(2 * n - side_before - 1, FirstRecordSlot());
  // The replay starts at White's move 1 even in a game that began with Black to move: slot 0 then
  // holds "pass", which turns the side without touching the board.
  SetUpStartPosition(&ctx->ply_state[0]);
  wtm = 1;
  game_move_number = 1;
  for (int i = 0; i < slots; i++) {
    char word[16];
    ReadRecordSlot(i, word, sizeof word);
    if (std::strcmp(word, "pass") != 0) {
      PackedMove move = ParseSanMove(ctx, word, 0, wtm, 0, 0);
      // Stopping before the side is turned leaves board, side and move number in agreement at the
      // last move that could be played.
      if (move == 0) {
        std::printf("ERROR!  move %s is illegal\n", word);
        break;
      }
      ApplyRootMove(ctx, move, wtm);
    }
    wtm = !wtm;
    if (wtm) game_move_number++;
  }
  PrintControlNotice();
  return kCommandDone;
}

// Takes back one half-move. With White to move at move 10, wtm becomes 0 and the number 9, so the
// reset replays 17 slots and Black is to move at move 9 again.
int RunUndoCommand(SearchContext* ctx) {
  if (IsAtFirstPosition()) return kCommandDone;
  int side_before = wtm;
  wtm = !wtm;
  if (side_before) game_move_number--;
  char line[32];
  std::snprintf(line, sizeof line, "reset %d", game_move_number);
  return RunCommandLine(ctx, line);
}

// Takes back one move of both sides: wtm stays, so lowering the number by one shortens the replay
// by two slots.
int RunRemoveCommand(SearchContext* ctx) {
  game_move_number--;
  char line[32];
  std::snprintf(line, sizeof line, "reset %d", game_move_number);
  return RunCommandLine(ctx, line);
}

int RunHistoryCommand(SearchContext* /*ctx*/) {
  std::printf("    white       black\n");
  int slots = CurrentRecordSlot();
  for (int i = 0; i < slots; i++) {
    char word[16];
    ReadRecordSlot(i, word, sizeof word);
    if (i % 2 == 0) std::printf("%3d", i / 2 + 1);
    std::printf("  %-10s", word);
    if (i % 2 == 1) std::printf("\n");
  }
  // With Black to move the last row holds just White's move and has no line end yet; this
  // completes it.
  if (!wtm) std::printf("  ...\n");
  std::fflush(stdout);
  return kCommandDone;
}

int RunSetboardCommand(SearchContext* ctx) {
  // The line is split again without '/' among the delimiters, so that the board field of the FEN
  // stays one word.
  int count = SplitIntoWords(input_line, command_words, " \t;=");
  if (count < 2) return kCommandDone;
  SetUpGivenPosition(ctx, count - 1, command_words + 1);
  return kCommandDone;
}

int RunFenPositionCommand(SearchContext* ctx) {
  int count = SplitIntoWords(input_line, command_words, " \t;=");
  // The line has no command name, so its first word is already the board field.
  SetUpGivenPosition(ctx, count, command_words);
  return kCommandDone;
}

// "read" starts a new game from the usual position, while "reada" goes on from the current one.
// Moves come from the named file, or from standard input when no name is given.
int RunReadCommand(SearchContext* ctx) {
  int count = SplitIntoWords(input_line, command_words, " \t=");
  bool append = std::strcmp(CommandWord(0), "reada") == 0;
  if (count > 1 && RefuseLongFileName(append ? "reada" : "read", 1, " \t=")) return kCommandDone;
  ClearKeptLine();
  FILE* file = stdin;
  std::string name;
  if (count > 1) {
    name = CommandWord(1);
    file = OpenRegularFile(name.c_str());
    if (file == nullptr) {
      std::printf("file %s does not exist.\n", name.c_str());
      return kCommandDone;
    }
  } else {
    std::printf("type \"exit\" to terminate.\n");
  }
  if (!append) {
    // A game without a FEN tag starts from the usual position, not from a set-up one.
    start_fen[0] = '\0';
    SetUpStartPosition(&ctx->ply_state[0]);
    wtm = 1;
    game_move_number = 1;
    game_is_over = 0;  // a game read from the start is no longer the one that ended
  }
  ScanPgnToken(nullptr, 0);
  // any_word tells whether something other than tag lines came, without which no notice is
  // printed. any_move is set by a played move, so tag lines ahead of the first move are passed
  // over.
  bool any_word = false, any_move = false;
  for (;;) {
    if (file == stdin) {
      std::printf("read.%s(%d): ", SideName(wtm), game_move_number);
      std::fflush(stdout);
    }
    int kind = ScanPgnToken(file, 0);
    if (kind == kPgnEnd) break;
    // Tag lines after moves begin the next game of the file.
    if (kind == kPgnTagLine && any_move) break;
    if (kind == kPgnTagLine) continue;
    any_word = true;
    std::string token = input_line;
    if (IsPassText(token.c_str())) {
      if (file != stdin) std::printf("%s ", token.c_str());
      WriteRecordSlot(CurrentRecordSlot(), "pass");
    } else {
      // Three answers matter: -1 ends the reading, 0 means the token is no playable move, and
      // other values are the move. The wide signed type keeps -1 apart from a packed move.
      int32_t move = ParseMoveToken(ctx, token.c_str(), 0, wtm);
      if (move == -1) break;
      // A move that does not parse stops the game there: playing on would give the
      // later moves to the wrong side.
      if (move == 0 && IsMoveShapedToken(token.c_str())) {
        char where[160];
        std::snprintf(where, sizeof where, wtm ? "%d. %.120s" : "%d... %.120s", game_move_number, token.c_str());
        if (file != stdin) std::printf("\n");
        PrintRefusal("illegal move", where, "illegal move %s: the game is read up to the move before it.\n",
                     where);
        break;
      }
      // Other text that is no move is passed over without turning the side.
      if (move == 0) continue;
      any_move = true;
      if (file != stdin) std::printf("%s ", token.c_str());
      RecordAndApplyMove(ctx, static_cast<PackedMove>(move));
    }
    // wtm has not been turned yet, so the line breaks after Black's moves 8, 16 and so on.
    if (file != stdin && !wtm && game_move_number % 8 == 0) std::printf("\n");
    wtm = !wtm;
    if (wtm) game_move_number++;
  }
  if (!any_word) {
    if (file != stdin) std::fclose(file);
    return kCommandDone;
  }
  PrintControlNotice();
  if (file != stdin) {
    std::printf("\n");
    std::fclose(file);
  }
  std::fflush(stdout);
  return kCommandDone;
}

// The learning values are from White's point of view, whichever side is to move. Text that matches
// no result changes nothing.
int RunResultCommand(SearchContext* ctx) {
  static const struct {
    const char* text;
    int white_value;
  } results[] = {{"1-0", 300}, {"0-1", -300}, {"1/2-1/2", 0}};
  for (const auto& r : results) {
    if (std::strcmp(CommandWord(1), r.text) == 0) {
      SetPgnResult(r.text);
      LearnBook(ctx, wtm, r.white_value, 0, 1, kLearnFromResult);
    }
  }
  return kCommandDone;
}

int RunResignCommand(SearchContext* /*ctx*/) {
  if (command_word_count < 2) {
    // A bare "resign" comes from the opponent, so the engine's side gets the win.
    const char* result = engine_side ? "1-0" : "0-1";
    PrintForClass(kShowAlways, "result %s\n", result);
    SetPgnResult(result);
    return kCommandDone;
  }
  // A threshold below 0 would resign while ahead; both settings saturate.
  int threshold = std::atoi(CommandWord(1));
  // "resign 9 5" gives a threshold of 9 and a count of 5, reported as five moves with a score
  // below -9. Zero or a negative number disables resigning, and without a second number the old
  // count stays.
  resign_threshold = ClampToSignedByte(threshold < 0 ? 0 : threshold);
  if (command_word_count > 2) {
    int count = std::atoi(CommandWord(2));
    resign_count = ClampToSignedByte(count < 0 ? 0 : count);
  }
  if (resign_threshold == 0)
    PrintForClass(kShowGeneral, "disabled resignations.\n");
  else
    PrintForClass(kShowGeneral, "resign after %d consecutive moves with score < %d.\n", resign_count,
                  -resign_threshold);
  return kCommandDone;
}

// A bare "draw" is an offer to the engine. The options set two independent switches: whether
// offers are accepted and whether the engine makes them.
int RunDrawCommand(SearchContext* /*ctx*/) {
  if (command_word_count < 2) {
    draw_offer_pending = 1;
    return kCommandDone;
  }
  const char* option = CommandWord(1);
  if (std::strcmp(option, "accept") == 0) {
    accept_draw_offers = 1;
    PrintForClass(kShowGeneral, "accept draw offers\n");
  } else if (std::strcmp(option, "decline") == 0) {
    accept_draw_offers = 0;
    PrintForClass(kShowGeneral, "decline draw offers\n");
  } else if (std::strcmp(option, "offer") == 0) {
    draw_offers_enabled = 1;
    PrintForClass(kShowGeneral, "offer draws\n");
  } else if (std::strcmp(option, "nooffer") == 0) {
    draw_offers_enabled = 0;
    PrintForClass(kShowGeneral, "do not offer draws\n");
  } else {
    PrintForClass(kShowGeneral, "usage: draw accept|decline|offer|nooffer\n");
  }
  return kCommandDone;
}

int RunDrawscoreCommand(SearchContext* /*ctx*/) {
  long value = 0;
  // The value is in hundredths of a pawn, so 50 is shown as 0.50. A word that is refused leaves
  // the old value, which is still printed below.
  if (command_word_count == 2 && ReadIntegerInRange(CommandWord(1), -kDrawScoreLimit, kDrawScoreLimit, &value))
    drawscore_value = static_cast<int>(value);
  else if (command_word_count > 1)
    std::printf("usage:  drawscore <n>\n");
  std::printf("draw score set to %7.2f pawns.\n", drawscore_value / 100.0);
  std::fflush(stdout);
  return kCommandDone;
}

int RunPonderCommand(SearchContext* ctx) {
  if (command_word_count < 2) {
    std::printf("usage:  ponder off|on|<move>\n");
    return kCommandDone;
  }
  if (std::strcmp(CommandWord(1), "on") == 0) {
    ponder_enabled = 1;
    PrintForClass(kShowGeneral, "pondering enabled.\n");
  } else if (std::strcmp(CommandWord(1), "off") == 0) {
    ponder_enabled = 0;
    PrintForClass(kShowGeneral, "pondering disabled.\n");
  } else {
    // Text that is no legal move gives 0, which means no ponder move. The kept line is emptied
    // because it need not follow from the new move.
    ponder_move = ParseSanMove(ctx, CommandWord(1), 0, wtm, 0, 0);
    saved_line.pathl = 0;
    saved_line.found_depth = 0;
  }
  return kCommandDone;
}

int RunEasyCommand(SearchContext* /*ctx*/) {
  ponder_enabled = 0;
  PrintForClass(kShowGeneral, "pondering disabled.\n");
  return kCommandDone;
}

int RunHardCommand(SearchContext* /*ctx*/) {
  ponder_enabled = 1;
  PrintForClass(kShowGeneral, "pondering enabled.\n");
  return kCommandDone;
}

int RunHintCommand(SearchContext* /*ctx*/) {
  if (predicted_move_text[0]) {
    std::printf("Hint: %s\n", predicted_move_text);
    std::fflush(stdout);
  }
  return kCommandDone;
}

// Changes the number alone: neither the board nor the side to move is touched.
int RunMnCommand(SearchContext* /*ctx*/) {
  if (command_word_count < 2) {
    std::printf("usage:  mn <move_number>\n");
    return kCommandDone;
  }
  game_move_number = ClampMoveNumber(std::strtol(CommandWord(1), nullptr, 10));
  PrintForClass(kShowGeneral, "move number set to %d\n", game_move_number);
  return kCommandDone;
}

int RunSearchCommand(SearchContext* ctx) {
  if (command_word_count < 2) {
    std::printf("usage:  search <move>\n");
    return kCommandDone;
  }
  PackedMove move = ParseSanMove(ctx, CommandWord(1), 0, wtm, 0, 0);
  // The side to move is tried first, then the other side, so a move for either can be given. If
  // neither reading fits, the earlier filter stays in place.
  if (!move) move = ParseSanMove(ctx, CommandWord(1), 0, !wtm, 0, 0);
  if (move)
    root_move_filter = static_cast<int32_t>(move);
  else
    std::printf("illegal move.\n");
  return kCommandDone;
}

// "end" and "quit": book learning at once when due, every file closed, status 0.
int RunEndCommand(SearchContext* ctx) {
  stop_search_now = 1;
  // Turns the score to White's point of view, as book learning is also given it by "result".
  if (!engine_side) last_move_score = -last_move_score;
  // Learning must run before the loop below closes the book files.
  if (moves_since_book) LearnBook(ctx, wtm, last_move_score, 0, 0, kLearnNow);
  FILE** files[] = {&book_bin_file,          &active_starter_book, &book_lrn_text_file, &position_bin_file,
                    &position_lrn_text_file, &game_record_file,    &log_stream};
  for (FILE** file : files) {
    if (*file == nullptr) continue;
    std::fclose(*file);
    *file = nullptr;
  }
  std::fflush(stdout);
  std::exit(0);
}

// "exit": leaves the innermost command file (its unread text is dropped) for the
// stream it was opened from. Typed at standard input it leaves the lines typed ahead.
int RunExitCommand(SearchContext*) {
  if (in_analysis) return 0;  // the analysis loop takes it
  // The value 1 is answered here, while the analysis case above answers 0 to leave the command to
  // its own loop.
  CloseCommandFile();
  PrintForClass(kShowGeneral, "\n");
  return 1;
}
