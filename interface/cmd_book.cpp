#include "interface/cmd_book.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "book/bookfile.h"
#include "core/board.h"
#include "core/diagram.h"
#include "core/fen.h"
#include "core/files.h"
#include "core/makemove.h"
#include "core/printer.h"
#include "core/words.h"
#include "interface/commands.h"
#include "interface/game.h"
#include "interface/input.h"
#include "interface/pgn.h"
#include "search/status.h"

namespace {

constexpr int kWorkPly = 1;                      // the games are replayed at this ply of the context
constexpr int kResultUnknown = kResultWhiteWon;  // a game without a known result counts as won by White

// Reading a collection game by game into a book build.
struct PgnBookReader {
  SearchContext* ctx = nullptr;
  FILE* pgn = nullptr;
  BookBuild* build = nullptr;
  // The game being read.
  int result = kResultUnknown;
  std::string fen;  // FEN tag of the next game
  int side = 1;
  int move_number = 1;
  int plies = 0;
};

bool HasOnlyCharacters(const char* text, const char* allowed) {
  return text[std::strspn(text, allowed)] == '\0';
}

void NoteResultTag(PgnBookReader* reader, const char* line) {
  if (std::strstr(line, "1-0"))
    reader->result = kResultWhiteWon;
  else if (std::strstr(line, "0-1"))
    reader->result = kResultBlackWon;
  else if (std::strstr(line, "1/2-1/2"))
    reader->result = kResultDrawn;
  else if (std::strstr(line, "*"))
    reader->result = kResultUnknown;
}

// The value of a FEN tag line, or an empty text for any other line.
std::string FenTagValue(const char* line) {
  const char* name = std::strchr(line, '[');
  if (name == nullptr) return "";
  name++;
  while (*name == ' ' || *name == '\t') name++;
  if (std::strncmp(name, "FEN", 3) != 0 || (name[3] != ' ' && name[3] != '\t' && name[3] != '"')) return "";
  const char* first = std::strchr(name, '"');
  const char* second = first ? std::strchr(first + 1, '"') : nullptr;
  return second ? std::string(first + 1, second) : "";
}

void NoteTagLine(PgnBookReader* reader, const char* line) {
  if (std::strstr(line, "Site")) {
    reader->build->counts.games++;
    reader->result = kResultUnknown;
  } else if (std::strstr(line, "esult")) {
    NoteResultTag(reader, line);
  } else if (std::string fen = FenTagValue(line); !fen.empty()) {
    reader->fen = fen;
  }
}

// Sets up the game's first position at the working ply: the standard array, or the
// position of the game's FEN tag. Only the working board changes, never the game.
void StartPgnGame(PgnBookReader* reader) {
  PlyState* state = &reader->ctx->ply_state[kWorkPly];
  reader->move_number = 1;
  reader->plies = 0;
  if (reader->fen.empty()) {
    SetUpStartPosition(state);
  } else {
    static char buffers[kMaxWords][kWordSize];
    char* words[kMaxWords];
    for (int i = 0; i < kMaxWords; i++) words[i] = buffers[i];
    int count = SplitIntoWords(reader->fen.c_str(), words, " \t");
    wtm = count > 1 && words[1][0] == 'b' ? 0 : 1;
    ParseFenPosition(state, count, words, 1);
    if (count > 5 && std::atoi(words[5]) > 0) reader->move_number = std::atoi(words[5]);
    reader->fen.clear();
  }
  reader->side = wtm;
}

// Makes the move on the working board and hands its record to the build.
bool RecordBookMove(PgnBookReader* reader, PackedMove move, int marks) {
  SearchContext* ctx = reader->ctx;
  BookBuildCounts& counts = reader->build->counts;
  reader->plies++;
  counts.deepest = std::max(counts.deepest, reader->plies);
  const uint64_t parent = ctx->current_board.hash_key;
  ApplyMove(ctx, kWorkPly, move, reader->side);
  PlyState next = ctx->ply_state[kWorkPly + 1];
  if (next.white_castling < 0) next.white_castling = 0;
  if (next.black_castling < 0) next.black_castling = 0;
  ctx->ply_state[kWorkPly] = next;
  const uint64_t key = FormBookKey(parent, ctx->current_board.hash_key, reader->side);
  if (!AddBookMove(reader->build, key, marks | reader->result, reader->side, pgn_play_weight)) return false;
  if (reader->side == 0) reader->move_number++;
  reader->side ^= 1;
  return true;
}

// One move-text token of a game. Answers 1 when the rest of the game is to be skipped
// (an illegal move, reported), -1 when the build failed.
int ReadGameToken(PgnBookReader* reader, char* token) {
  int marks = 0;
  if (char* mark = std::strpbrk(token, "?!")) {
    marks = ParseAnnotationMarks(mark);
    *mark = '\0';
  }
  if (std::strpbrk(token, "$*")) return 0;
  const int maxply = reader->build->options.maxply;
  int32_t move = 0;
  if (reader->plies < maxply) move = ParseMoveToken(reader->ctx, token, kWorkPly, reader->side);
  if (move > 0) return RecordBookMove(reader, static_cast<PackedMove>(move), marks) ? 0 : -1;
  if (HasOnlyCharacters(token, "0123456789/-.*")) return 0;
  BookBuildCounts& counts = reader->build->counts;
  if (reader->plies >= maxply) {
    counts.discarded_maxply++;
    return 0;
  }
  counts.errors++;
  PrintForClass(kShowAlways, "ERROR!  move %d: %s is illegal (line %d)\n", reader->move_number, token,
                ScanPgnToken(reader->pgn, -2));
  PrintBoardDiagram(stdout, reader->ctx->current_board);
  return 1;
}

// Reads every game of the collection into the build. False when the build failed.
bool ReadPgnMoves(PgnBookReader* reader) {
  bool seen_tag = false, after_tag = false, skipping = false;
  int mode = 0;
  char token[kInputLineSize];
  for (;;) {
    const int got = ScanPgnToken(reader->pgn, mode);
    mode = 0;
    if (got == kPgnEnd) {
      if (!seen_tag || skipping) PrintForClass(kShowAlways, "end-of-file reached\n");
      return true;
    }
    if (got == kPgnTagLine) {
      seen_tag = after_tag = true;
      skipping = false;
      NoteTagLine(reader, input_line);
      continue;
    }
    if (!seen_tag || skipping) continue;
    std::memcpy(token, input_line, sizeof token);
    if (after_tag) {
      after_tag = false;
      if (std::strcmp(token, "end") == 0) return true;
      StartPgnGame(reader);
    }
    const int read = ReadGameToken(reader, token);
    if (read < 0) return false;
    if (read > 0) {
      skipping = true;
      mode = -1;  // the rest of the line goes with the illegal move
    }
  }
}

}  // namespace

int BuildBookFromPgn(SearchContext* ctx, const BookBuildOptions& options) {
  // A directory or a device is no collection (a device may never end).
  FILE* pgn = OpenRegularFile(options.pgn_path.c_str());
  if (pgn == nullptr) {
    std::printf("file %s does not exist.\n", options.pgn_path.c_str());
    std::fflush(stdout);
    return 0;
  }
  ScanPgnToken(nullptr, 0);
  BookBuild build;
  if (!StartBookBuild(&build, options)) {
    std::fclose(pgn);
    return 0;
  }
  PgnBookReader reader;
  reader.ctx = ctx;
  reader.pgn = pgn;
  reader.build = &build;
  const int kept_fen_mode = pgn_fen_tags_returned;
  pgn_fen_tags_returned = 1;
  const bool read = ReadPgnMoves(&reader);
  pgn_fen_tags_returned = kept_fen_mode;
  std::fclose(pgn);
  if (!read) {
    AbandonBookBuild(ctx, &build);
    return 0;
  }
  return FinishBookBuild(ctx, &build);
}

namespace {

// A build replaces the book it writes, even one the engine has open, but never the log,
// the game record or a learning file ("position create" would name position.bin).
bool RefuseBuildingOverEngineFile(const std::string& output) {
  for (FILE* book : {book_bin_file, books_bin_file, bookc_bin_file, active_starter_book})
    if (IsSameFile(output.c_str(), book)) return false;
  return RefuseWritingEngineFile(output.c_str());
}

}  // namespace

int RunBookCommandLine(SearchContext* ctx) {
  constexpr const char* kDelimiters = " \t;";
  command_word_count = SplitIntoWords(input_line, command_words, kDelimiters);
  if (command_word_count > 1 && std::strcmp(command_words[1], "create") == 0) {
    if (searching_own_move || ponder_search_active) return kCommandRefused;
    // The output (word 0) and the collection (word 2) would be other files, cut short.
    if (RefuseLongFileName("create", 0, kDelimiters) || RefuseLongFileName("create", 2, kDelimiters))
      return kCommandDone;
    BookBuildOptions options;
    if (ParseBookCreateWords(command_word_count, command_words, &options) &&
        !RefuseBuildingOverEngineFile(options.output_path))
      BuildBookFromPgn(ctx, options);
    return kCommandDone;
  }
  RunBookCommand(ctx, command_word_count, command_words);
  return kCommandDone;
}
