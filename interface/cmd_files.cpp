#include "interface/cmd_files.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "core/board.h"
#include "core/clock.h"
#include "core/files.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/printer.h"
#include "interface/cmd_protocol.h"
#include "interface/commands.h"
#include "interface/game.h"
#include "interface/input.h"
#include "interface/mainloop.h"
#include "interface/pgn.h"
#include "search/status.h"

namespace {

constexpr int kPerfRepetitions = 4000000;
constexpr int kHelpPageLines = 23;

// "<end>" closes a help topic; blanks after it (a carriage return read as one) are allowed.
bool IsHelpTopicEnd(const std::string& line) {
  return line.rfind("<end>", 0) == 0 && line.find_first_not_of(' ', 5) == std::string::npos;
}

// The first word of a titled-position line, split at blanks, tabs and ';'.
std::string FirstWordOf(const std::string& line) {
  size_t start = line.find_first_not_of(" \t;");
  if (start == std::string::npos) return "";
  return line.substr(start, line.find_first_of(" \t;", start) - start);
}

// A castling right is kept only while its king and rook stand on their home squares.
void DropDisplacedCastlingRights(const int8_t* board, PlyState* state) {
  struct Home {
    int8_t* rights;
    int king, kingside_rook, queenside_rook, sign;
  };
  const Home homes[] = {{&state->white_castling, E1, H1, A1, 1}, {&state->black_castling, E8, H8, A8, -1}};
  for (const Home& home : homes) {
    if (!HasCastlingRights(*home.rights)) continue;
    if (board[home.king] != home.sign * kKing) *home.rights = 0;
    if (board[home.kingside_rook] != home.sign * kRook) *home.rights &= ~1;
    if (board[home.queenside_rook] != home.sign * kRook) *home.rights &= ~2;
  }
}

void PrintRate(const char* label, int64_t count, double seconds) {
  std::printf("%s %" PRId64 " moves, time=%.2f seconds\n", label, count, seconds);
  // A phase shorter than the clock's resolution counts as one millisecond.
  double divisor = seconds > 0 ? seconds : 0.001;
  std::printf("%s %" PRId64 " moves per second\n", label, static_cast<int64_t>(count / divisor));
  std::fflush(stdout);
}

}  // namespace

int RunHelpCommand(SearchContext*) {
  FILE* file = OpenRegularFile("tavrok.hlp");
  if (file == nullptr) {
    PrintDirect("ERROR.  Unable to open \"tavrok.hlp\" -- help unavailable\n");
    return kCommandDone;
  }
  std::string line;
  if (command_word_count > 1) {
    const std::string topic = CommandWord(1);
    bool found = false;
    while (!found && ReadFileLine(file, &line)) found = line[0] == '<' && line.find(topic) != std::string::npos;
    if (!found) {
      std::printf("Sorry, no help available for \"%s\"\n", topic.c_str());
      std::fflush(stdout);
      std::fclose(file);
      return kCommandDone;
    }
  }
  // A running search is never held up waiting for a line.
  const bool may_pause = !searching_own_move && !ponder_search_active;
  int printed = 0;
  while (ReadFileLine(file, &line) && !IsHelpTopicEnd(line)) {
    std::printf("%s\n", line.c_str());
    if (++printed % kHelpPageLines == 0 && may_pause) {
      PrintDirect("<return> for more...");
      char dropped[kInputLineSize];
      ReadInputLine(1, dropped);
    }
  }
  std::fflush(stdout);
  std::fclose(file);
  return kCommandDone;
}

int RunInputCommand(SearchContext*) {
  // File names may hold ';' and '/'.
  int count = SplitIntoWords(input_line, command_words, " \t=");
  if (count < 2) {
    std::printf("usage:  input <filename>\n");
    std::fflush(stdout);
    return 1;
  }
  if (RefuseLongFileName("input", 1, " \t=")) return kCommandDone;
  // The file's lines are read by the main loop as if typed; nested too deeply it is reported.
  if (OpenCommandFile(command_words[1]) == kCommandFileUnreadable) {
    std::printf("file does not exist.\n");
    std::fflush(stdout);
  }
  return 1;
}

int RunLoadCommand(SearchContext* ctx) {
  // File names may hold ';' and '/'.
  if (SplitIntoWords(input_line, command_words, " \t=") < 3) {
    PrintDirect("usage:  input <filename> title\n");
    return kCommandDone;
  }
  if (RefuseLongFileName("load", 1, " \t=")) return kCommandDone;
  const std::string name = CommandWord(1);
  const std::string title = CommandWord(2);
  FILE* file = OpenRegularFile(name.c_str());
  if (file == nullptr) {
    PrintDirect("file does not exist.\n");
    return kCommandDone;
  }
  std::string line;
  bool titled = false;
  while (ReadFileLine(file, &line)) {
    const std::string first = FirstWordOf(line);
    if (!titled) {
      titled = first == "title" && line.find(title) != std::string::npos;
    } else if (first == "setboard") {
      std::snprintf(input_line, sizeof input_line, "%s", line.c_str());
      ExecuteCommand(ctx);
      break;
    }
  }
  std::fclose(file);
  return kCommandDone;
}

int RunSaveposCommand(SearchContext* ctx) {
  // File names may hold '/'.
  int count = SplitIntoWords(input_line, command_words, " \t=");
  const bool searching = searching_own_move || ponder_search_active;
  if (count >= 2 && IsCommandWord(1, "*")) {
    // The record restarts at the new start position. During a search the game's move
    // number and record are the search's to finish: the line waits for its end.
    if (searching) return kCommandRefused;
    std::snprintf(start_fen, sizeof start_fen, "%s", FormatPositionText(ctx).c_str());
    RestartGameRecord();
    return kCommandDone;
  }
  if (RefuseLongFileName("savepos", 1, " \t=")) return kCommandDone;
  // Run during a search, the context's board stands somewhere in the search's tree: the
  // game's position is the copy kept for that search.
  const GamePosition& game = game_position_copy;
  std::string line =
      "setboard " +
      (searching ? FormatPositionText(game.board, game.state, game.side) : FormatPositionText(ctx)) + "\n";
  if (count < 2) {
    std::fputs(line.c_str(), stdout);
  } else {
    const char* name = command_words[1];
    if (RefuseWritingEngineFile(name)) return kCommandDone;
    FILE* file = std::fopen(name, "wb");
    if (file == nullptr) {
      std::printf("unable to open %s for write.\n", name);
      std::fflush(stdout);
      return kCommandDone;
    }
    std::fputs(line.c_str(), file);
    std::fputs("exit\n", file);
    if (!CloseWrittenFile(file)) {
      ReportFailedWrite(name);
      return kCommandDone;
    }
  }
  std::printf("FEN save complete.\n");
  std::fflush(stdout);
  return kCommandDone;
}

int RunPgnCommand(SearchContext*) {
  if (command_word_count < 3) {
    PrintDirect("usage:  pgn <tag> <value>\n");
    return kCommandDone;
  }
  struct TagField {
    const char* tag;
    char* field;
    size_t size;
    bool all_words;  // every further word, each followed by a blank; else the third word only
  };
  const TagField fields[] = {
      {"Event", pgn_tags.pgn_tag_event, sizeof pgn_tags.pgn_tag_event, true},
      {"Site", pgn_tags.pgn_tag_site, sizeof pgn_tags.pgn_tag_site, true},
      {"White", pgn_tags.white_player_name, sizeof pgn_tags.white_player_name, true},
      {"Black", pgn_tags.black_player_name, sizeof pgn_tags.black_player_name, true},
      {"Round", pgn_tags.pgn_tag_round, sizeof pgn_tags.pgn_tag_round, false},
      {"WhiteElo", pgn_tags.pgn_tag_white_elo, sizeof pgn_tags.pgn_tag_white_elo, false},
      {"BlackElo", pgn_tags.pgn_tag_black_elo, sizeof pgn_tags.pgn_tag_black_elo, false},
  };
  for (const TagField& f : fields) {
    if (!IsCommandWord(1, f.tag)) continue;
    std::string value = CommandWord(2);
    if (f.all_words) {
      value.clear();
      for (int i = 2; i < command_word_count; i++) (value += CommandWord(i)) += ' ';
    }
    // A value longer than its field is cut there.
    std::snprintf(f.field, f.size, "%s", value.c_str());
  }
  return kCommandDone;
}

int RunTagsCommand(SearchContext*) {
  WritePgnTagLines(stdout);
  std::fflush(stdout);
  return kCommandDone;
}

int RunFlipCommand(SearchContext* ctx) {
  int8_t* board = ctx->current_board.board;
  for (int file = 0; file < 8; file++)
    for (int rank = 0; rank < 4; rank++) {
      int8_t& low = board[SquareAt(rank, file)];
      int8_t& high = board[SquareAt(7 - rank, file)];
      const int8_t turned = static_cast<int8_t>(-low);
      low = static_cast<int8_t>(-high);
      high = turned;
    }
  PlyState& state = ctx->ply_state[0];
  std::swap(state.white_castling, state.black_castling);
  // The pawn that stepped two squares now belongs to the side to move: no capture is due.
  state.ep_square = 0;
  RebuildBoardState(&state);
  return kCommandDone;
}

int RunFlopCommand(SearchContext* ctx) {
  int8_t* board = ctx->current_board.board;
  for (int rank = 0; rank < 8; rank++)
    for (int file = 0; file < 4; file++) std::swap(board[SquareAt(rank, file)], board[SquareAt(rank, 7 - file)]);
  PlyState& state = ctx->ply_state[0];
  // The target moves with the pawn that passed over it, to the mirrored file.
  if (state.ep_square) state.ep_square = static_cast<uint8_t>(state.ep_square ^ 7);
  DropDisplacedCastlingRights(board, &state);
  RebuildBoardState(&state);
  return kCommandDone;
}

int RunPerfCommand(SearchContext* ctx) {
  PackedMove* list = ctx->move_pool;
  long start = WaitForProcessorClockTick();
  int64_t per_pass = 0;
  for (int i = 0; i < kPerfRepetitions; i++) {
    PackedMove* end = ListCaptureMoves(ctx, 0, wtm, list);
    end = ListQuietMoves(ctx, 0, wtm, end);
    per_pass = end - list;
  }
  PrintRate("generated", per_pass * kPerfRepetitions, (GetProcessorMilliseconds() - start) * 0.001);
  start = WaitForProcessorClockTick();
  for (int i = 0; i < kPerfRepetitions; i++) {
    PackedMove* end = ListCaptureMoves(ctx, 0, wtm, list);
    end = ListQuietMoves(ctx, 0, wtm, end);
    for (PackedMove* m = list; m < end; m++) {
      ApplyMove(ctx, 0, *m, wtm);
      RetractMove(ctx, 0, *m, wtm);
    }
  }
  PrintRate("generated/made/unmade", per_pass * kPerfRepetitions, (GetProcessorMilliseconds() - start) * 0.001);
  return 1;
}
