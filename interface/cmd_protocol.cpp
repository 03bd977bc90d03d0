/*
 * Handles what a front end or chess server sends while no search needs it, and adapts the engine
 * to its opponent. The command handlers mostly work by changing shared settings, and return
 * kCommandDone, or kNotACommand where a word has meaning only under xboard. Pings that cannot be
 * answered at once wait in a queue until SendPendingPongs empties it. The opponent commands write
 * overlapping settings, so their order matters: "rating" reads the opponent_is_computer flag that
 * "computer" or "name" sets, and within "name" a later player list overrides an earlier one.
 */
#include "interface/cmd_protocol.h"

#include <climits>
#include <cstdarg>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "book/bookchoice.h"
#include "core/board.h"
#include "core/printer.h"
#include "core/version.h"
#include "interface/cmd_game.h"
#include "interface/cmd_players.h"
#include "interface/cmd_settings.h"
#include "interface/commands.h"
#include "interface/game.h"
#include "interface/input.h"
#include "interface/mainloop.h"
#include "interface/pgn.h"
#include "interface/startup.h"
#include "search/eval/terms.h"
#include "search/iterate.h"
#include "search/status.h"
#include "search/timecontrol.h"

int protover_2 = 0;
int pending_ping = 0;
int ping_pending = 0;

namespace {

// Texts of the pings not yet answered, in arrival order. The number is kept as
// typed, so that any "ping N" gets back exactly "pong N".
std::vector<std::string> waiting_pings;

// What the engine changes against a titled player: a narrower book, resigning earlier,
// offering draws sooner and accepting them, and no kibitzing.
struct TitledPlayerClass {
  PlayerList list;
  const char* greeting;
  int book_width;
  // An upper limit, not a value to assign: a resign_threshold already below it is kept.
  int8_t resign_threshold_cap;
  int8_t resign_count;
};
constexpr TitledPlayerClass kTitledPlayerClasses[] = {
    {kGmList, "playing a GM!\n", 3, 6, 4},
    {kImList, "playing an IM!\n", 4, 9, 5},
};

// Copies at most size - 1 characters of `text`; longer texts are cut.
void CopyText(char* destination, size_t size, const char* text) {
  // The size must be at least 1, since the last byte is kept for the terminator; a size of 0 would
  // wrap around in the subtraction below.
  size_t length = std::strlen(text);
  if (length >= size) length = size - 1;
  std::memcpy(destination, text, length);
  destination[length] = '\0';
}

// A special player's own starter book (the one in use stays when it cannot be opened)
// and personality file.
void UseSpecialPlayerFiles(SearchContext* ctx, int slot, const char* name) {
  PrintForClass(kShowGeneral, "playing a special player!\n");
  const std::string& book_name = special_player_books[slot];
  if (!book_name.empty()) {
    // An opened book is handed to SelectStarterBook, which keeps it as the active one and closes
    // it when another book replaces it, so it must not be closed here.
    FILE* book = std::fopen(book_name.c_str(), "rb");
    if (book == nullptr)
      PrintForClass(kShowAlways, "Error!  unable to open %s for player %s.\n", book_name.c_str(), name);
    else
      SelectStarterBook(book);
  }
  const std::string& personality = special_player_personalities[slot];
  if (!personality.empty()) RunCommandLine(ctx, ("personality load " + personality).c_str());
}

}  // namespace

void PrintRefusal(const char* reason, const char* subject, const char* format, ...) {
  // Under xboard only the reason and subject are printed; the format and its arguments go unused,
  // so the subject has to make sense alone.
  if (xboard_mode) {
    std::printf("Error (%s): %s\n", reason, subject);
  } else {
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
  }
  std::fflush(stdout);
}

void ReportFailedWrite(const char* name) {
  PrintRefusal("write failed", name, "ERROR.  Writing %s failed; the file is incomplete.\n", name);
}

void SendPendingPongs() {
  if (!ping_pending) return;
  for (const std::string& number : waiting_pings) PrintForClass(kShowAlways, "pong %s\n", number.c_str());
  waiting_pings.clear();
  ping_pending = 0;
  pending_ping = 0;
}

int RunXboardCommand(SearchContext* /*ctx*/) {
  // A repeated "xboard" stops here, so the greeting lines are sent once.
  if (xboard_mode) return kCommandDone;
  // Front ends may interrupt an engine with SIGINT, whose default action would end the process.
  std::signal(SIGINT, SIG_IGN);
  // 3904 is 2048+1024+512+256+64, so classes 1 to 32 and the general messages (128) go silent
  // while the other bits stay as they were.
  display_class_mask &= 3904;
  xboard_mode = 1;
  console_colours_enabled = 0;
  std::printf("\n");
  std::printf("tellicsnoalias set 1 Tavrok v%s\n", kVersionString);
  std::printf("tellicsnoalias kibitz Hello from Tavrok v%s!\n", kVersionString);
  std::fflush(stdout);
  return kCommandDone;
}

int RunProtoverCommand(SearchContext* /*ctx*/) {
  int version = std::atoi(CommandWord(1));
  // Text that is not a number becomes 0 in atoi and is refused here as well.
  if (version < 1 || version > 3) {
    PrintForClass(kShowAlways, "ERROR, bogus xboard protocol version received.\n");
    return kCommandDone;
  }
  // Protocol version 1 has no feature command, so nothing is sent and protover_2 keeps its value.
  if (version == 1) return kCommandDone;
  PrintForClass(kShowAlways, "feature ping=1 setboard=1 san=1 time=1 draw=1\n");
  PrintForClass(kShowAlways, "feature sigint=0 sigterm=0 reuse=1 analyze=1\n");
  PrintForClass(kShowAlways, "feature myname=\"Tavrok-%s\" name=1\n", kVersionString);
  PrintForClass(kShowAlways, "feature playother=1 colors=0\n");
  PrintForClass(kShowAlways, "feature variants=\"normal,nocastle\"\n");
  // Has to be the last feature line: it tells the front end to stop waiting for more.
  PrintForClass(kShowAlways, "feature done=1\n");
  protover_2 = 1;
  return kCommandDone;
}

int RunAcceptedCommand(SearchContext* /*ctx*/) { return kCommandDone; }

int RunRejectedCommand(SearchContext* /*ctx*/) {
  PrintForClass(kShowAlways, "ERROR.  feature %s rejected by xboard\n", CommandWord(1));
  return kCommandDone;
}

int RunPingCommand(SearchContext* /*ctx*/) {
  // While pondering the front end gets its answer at once; otherwise the answer
  // follows the engine's current move (the main loop sends it before its next line).
  if (ponder_search_active && !searching_own_move) {
    PrintForClass(kShowAlways, "pong %s\n", CommandWord(1));
    return kCommandDone;
  }
  // The text is copied and queued beside the number: "ping 007" sets pending_ping to 7 but is
  // answered "pong 007". A second ping before the answer overwrites pending_ping, while the queue
  // keeps both.
  waiting_pings.emplace_back(CommandWord(1));
  pending_ping = std::atoi(CommandWord(1));
  ping_pending = 1;
  return kCommandDone;
}

int RunPostCommand(SearchContext* /*ctx*/) {
  show_thinking = 1;
  return kCommandDone;
}

int RunNopostCommand(SearchContext* /*ctx*/) {
  show_thinking = 0;
  return kCommandDone;
}

int RunProgressCommand(SearchContext* /*ctx*/) {
  if (!xboard_mode) return kNotACommand;
  std::printf("stat01: 0 0 0 0 0\n");
  std::fflush(stdout);
  return kCommandDone;
}

int RunMoveNowCommand(SearchContext* /*ctx*/) { return kCommandDone; }

int RunBookReplyCommand(SearchContext* /*ctx*/) {
  std::printf("\t%s\n\n", bk_reply_text);
  std::fflush(stdout);
  return xboard_mode ? kCommandDone : kNotACommand;
}

int RunXboardIgnoredCommand(SearchContext* /*ctx*/) { return xboard_mode ? kCommandDone : kNotACommand; }

int RunEotCommand(SearchContext* /*ctx*/) { return kCommandDone; }

int RunVariantCommand(SearchContext* ctx) {
  std::printf("command=[%s]\n", input_line);
  std::fflush(stdout);
  // The front end sends the variant right after "new": it names the game to be
  // played and never asks the engine to move.
  if (std::strcmp(CommandWord(1), "nocastle") == 0) {
    // Rights are removed for both sides in the root position, which is then rebuilt to agree with
    // them. The saved line is emptied because it was found under the former castling rights.
    ctx->ply_state[0].white_castling = 0;
    ctx->ply_state[0].black_castling = 0;
    RebuildBoardState(&ctx->ply_state[0]);
    saved_line.pathl = 0;
    saved_line.found_depth = 0;
  }
  return kCommandDone;
}

int RunWildCommand(SearchContext* ctx) {
  if (command_word_count < 2) {
    PrintDirect("usage:  wild <value>\n");
    return kCommandDone;
  }
  if (std::atoi(CommandWord(1)) != 7) {
    PrintDirect("sorry, only wild7 implemented at present\n");
    return kCommandDone;
  }
  // The typed line is overwritten and run again as "setboard". In the position text the ranks run
  // from 8 down to 1, and short or empty ones stand for empty squares: Black has a king on e8 and
  // pawns on f7, g7 and h7, White pawns on a2, b2 and c2 and a king on d1, with White to move.
  CopyText(input_line, sizeof input_line, "setboard 4k/5ppp/////PPP/3K/ w");
  ExecuteCommand(ctx);
  return kCommandDone;
}

int RunIcsCommand(SearchContext* /*ctx*/) {
  ics_mode = 1;
  // 4063 is 4095 less 32, so just class 32 is switched off.
  display_class_mask &= 4063;
  return kCommandDone;
}

namespace {

// Sets kibitz_level from word 1, a level 0 to 15, plus `whisper_bit`.
int SetKibitzLevel(const char* usage, int whisper_bit) {
  long level = 0;
  if (command_word_count < 2 || !ReadIntegerInRange(CommandWord(1), 0, 15, &level)) {
    PrintDirect(usage);
    return kCommandDone;
  }
  // Levels stop at 15, which leaves bit 16 free to mark whispering: "kibitz 3" stores 3 and
  // "whisper 3" stores 19.
  kibitz_level = static_cast<int>(level) + whisper_bit;
  return kCommandDone;
}

}  // namespace

int RunKibitzCommand(SearchContext* /*ctx*/) { return SetKibitzLevel("usage:  kibitz <level>\n", 0); }
int RunWhisperCommand(SearchContext* /*ctx*/) { return SetKibitzLevel("usage:  whisper <level>\n", 16); }

int RunChannelCommand(SearchContext* /*ctx*/) {
  // Splits the line afresh with this command's own delimiters; the count and the words used below
  // come from this split.
  command_word_count = SplitIntoWords(input_line, command_words, " \t;");
  if (command_word_count < 2) {
    PrintDirect("usage:  channel <n> [title]\n");
    return kCommandDone;
  }
  int channel = std::atoi(CommandWord(1));
  // A channel of 0, or one that is not a number, keeps the former channel, but the title is still
  // replaced.
  if (channel) ics_channel = channel;
  size_t length = 0;
  // Drops asterisks and cuts the title to fit with its terminator: "*Open*" is stored as "Open".
  for (const char* p = CommandWord(2); *p && length + 1 < sizeof ics_channel_title; p++)
    if (*p != '*') ics_channel_title[length++] = *p;
  ics_channel_title[length] = '\0';
  return kCommandDone;
}

int RunComputerCommand(SearchContext* /*ctx*/) {
  PrintForClass(kShowGeneral, "playing a computer!\n");
  opponent_is_computer = 1;
  accept_draw_offers = 1;
  book_width = 1;
  resign_threshold = 9;
  time_usage_adjust = 0;
  // Falls back to the general starter book when the computer book is not open. A special player's
  // book still in use is closed by the call.
  SelectStarterBook(bookc_bin_file ? bookc_bin_file : books_bin_file);
  return kCommandDone;
}

int RunRatingCommand(SearchContext* /*ctx*/) {
  if (command_word_count < 3) {
    PrintDirect("usage:  rating <tavrok> <opponent>\n");
    return kCommandDone;
  }
  own_rating = std::atoi(CommandWord(1));
  opponent_rating = std::atoi(CommandWord(2));
  // Two zeros mean no usable ratings; the defaults differ by 200, which gives a draw score of -20
  // below.
  if (own_rating == 0 && opponent_rating == 0) {
    own_rating = 2500;
    opponent_rating = 2300;
  }
  if (opponent_is_computer) {
    drawscore_value = 1;
  } else {
    // Widened before subtracting, so extreme typed ratings cannot overflow an int. Upper bounds
    // are exclusive: 2500 against 2450 gives 1, a lead of exactly 300 gives -30, and any deficit
    // gives 20.
    long long difference = static_cast<long long>(own_rating) - opponent_rating;
    if (difference < 0)
      drawscore_value = 20;
    else if (difference < 100)
      drawscore_value = 1;
    else if (difference < 300)
      drawscore_value = -20;
    else if (difference < 500)
      drawscore_value = -30;
    else
      drawscore_value = -50;
  }
  if (log_stream) {
    std::fprintf(log_stream, "Tavrok's rating: %d.\n", own_rating);
    std::fprintf(log_stream, "opponent's rating: %d.\n", opponent_rating);
    std::fflush(log_stream);
  }
  return kCommandDone;
}

int RunNameCommand(SearchContext* ctx) {
  if (command_word_count < 2) {
    PrintDirect("usage:  name <name>\n");
    return kCommandDone;
  }
  char name[128];
  CopyText(name, sizeof name, CommandWord(1));
  char own_name[64];
  std::snprintf(own_name, sizeof own_name, "Tavrok %s", kVersionString);
  // The opponent is taken to be the side to move, and the engine gets the other colour.
  char* opponent_slot = wtm ? pgn_tags.white_player_name : pgn_tags.black_player_name;
  char* own_slot = wtm ? pgn_tags.black_player_name : pgn_tags.white_player_name;
  // Both slots are pointers here, so the size is taken from the array itself; this relies on the
  // two name arrays being equally long.
  CopyText(opponent_slot, sizeof pgn_tags.white_player_name, name);
  CopyText(own_slot, sizeof pgn_tags.white_player_name, own_name);
  PrintForClass(kShowGeneral, "Tavrok %s vs %s\n", kVersionString, name);
  // Done after the tags and the message above, which keep the typed spelling. List lookup is
  // exact, so "GuestX" finds an entry "guestx" but never one stored with capitals.
  for (char* p = name; *p; p++)
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');

  if (!tournament_mode) {
    // Multiplying first matters in integer arithmetic: 5 becomes 15 and then 7, whereas 3 / 2
    // alone would be 1.
    if (FindPlayerListSlot(kBlockerList, name) >= 0) blocked_pawn_scale = blocked_pawn_scale * 3 / 2;
    if (FindPlayerListSlot(kAutoKibitzList, name) >= 0) kibitz_level = 4;
    // Changes less than the "computer" command: draw acceptance, the resign threshold and the
    // starter book are left alone.
    if (FindPlayerListSlot(kComputerList, name) >= 0) {
      PrintForClass(kShowGeneral, "playing a computer!\n");
      opponent_is_computer = 1;
      book_width = 1;
      time_usage_adjust = 0;
    }
    // The loop does not stop at a match. A name in both lists ends with the IM row's book width 4
    // and resign count 5, yet a threshold of 9 cut to 6 by the GM row stays 6. Running after the
    // AK check, it also turns that list's kibitzing off again.
    for (const TitledPlayerClass& title : kTitledPlayerClasses) {
      if (FindPlayerListSlot(title.list, name) < 0) continue;
      PrintForClass(kShowGeneral, "%s", title.greeting);
      book_width = title.book_width;
      if (resign_threshold > title.resign_threshold_cap) resign_threshold = title.resign_threshold_cap;
      resign_count = title.resign_count;
      draw_count = 4;
      accept_draw_offers = 1;
      kibitz_level = 0;
    }
    // Comes last, so the personality is loaded on top of the settings chosen above.
    const int special = FindPlayerListSlot(kSpecialPlayerList, name);
    if (special >= 0) UseSpecialPlayerFiles(ctx, special, name);
  }
  std::printf("tellicsnoalias kibitz Hello from Tavrok v%s!\n", kVersionString);
  std::fflush(stdout);
  return kCommandDone;
}
