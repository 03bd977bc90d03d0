#include "interface/cmd_import.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "book/bookfile.h"
#include "book/import.h"
#include "book/learn.h"
#include "book/poslearn.h"
#include "core/board.h"
#include "core/diagram.h"
#include "core/fen.h"
#include "core/files.h"
#include "core/game_record.h"
#include "core/legality.h"
#include "core/makemove.h"
#include "core/notation.h"
#include "core/printer.h"
#include "core/settings.h"
#include "core/words.h"
#include "interface/cmd_protocol.h"
#include "interface/commands.h"
#include "interface/input.h"
#include "interface/pgn.h"
#include "search/hash.h"

namespace {

constexpr size_t kTagLineLimit = 79;   // characters of a record's tag line that are read
constexpr size_t kCapLineLimit = 511;  // characters of a CAP line that are read
constexpr int kBlankedSlots = 100;     // slots of the scratch record cleared before each record

// The next line of `file`, cut to `limit` characters; false at the end of the file.
bool ReadLimitedLine(FILE* file, std::string* line, size_t limit) {
  if (!ReadFileLine(file, line)) return false;
  if (line->size() > limit) line->resize(limit);
  return true;
}

// Says that the import needs `file`, which is not open, and imports nothing.
void RefuseMissingFile(const char* file, const char* why) {
  PrintRefusal("file not open", file, "import: %s is not open%s: nothing is imported.\n", file, why);
}

// True for the open learning files, under any name, and for their names in the book
// directory: importing one would read the records it appends, and "clear" would empty
// it before it is read.
bool IsLearningTextFile(const char* path) {
  if (std::strcmp(path, "book.lrn") == 0 || std::strcmp(path, "position.lrn") == 0) return true;
  return IsSameFile(path, book_lrn_text_file) || IsSameFile(path, position_lrn_text_file) ||
         AreSameFile(path, BookDirectoryPath("book.lrn").c_str()) ||
         AreSameFile(path, BookDirectoryPath("position.lrn").c_str());
}

// The text between the first two double quotes of a tag line becomes the White or
// Black player's name, by the tag's name.
void TakePlayerName(const std::string& line) {
  const size_t open = line.find('"');
  const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
  if (line.find('[') == std::string::npos || close == std::string::npos) return;
  const std::string tag = line.substr(0, open);
  const std::string name = line.substr(open + 1, close - open - 1);
  if (tag.find("White") != std::string::npos)
    std::snprintf(pgn_tags.white_player_name, sizeof pgn_tags.white_player_name, "%s", name.c_str());
  else if (tag.find("Black") != std::string::npos)
    std::snprintf(pgn_tags.black_player_name, sizeof pgn_tags.black_player_name, "%s", name.c_str());
}

// The three tag lines of a record (blank lines before them are passed over), the
// names taken from them; false at the end of the file.
bool ReadRecordTags(FILE* file) {
  std::string line;
  do
    if (!ReadLimitedLine(file, &line, kTagLineLimit)) return false;
  while (line.find_first_not_of(' ') == std::string::npos);
  TakePlayerName(line);
  for (int i = 0; i < 2; i++) {
    if (!ReadLimitedLine(file, &line, kTagLineLimit)) return false;
    TakePlayerName(line);
  }
  return true;
}

// Characters up to and including `stop`; false when the file ends first.
bool SkipPast(FILE* file, int stop) {
  for (int c; (c = std::fgetc(file)) != EOF;)
    if (c == stop) return true;
  return false;
}

// Plays a record's moves into the scratch record and on the board, up to its "{"; a
// word that is no move ends the moves there. False at the end of the file or "exit".
bool ReadRecordMoves(SearchContext* ctx, FILE* file) {
  for (;;) {
    int c;
    do c = std::fgetc(file);
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r');
    if (c == EOF) return false;
    if (c == '{') return true;
    std::ungetc(c, file);
    const int32_t move = ReadMoveFromFile(ctx, file, wtm, 1);
    if (move < 0) return false;
    if (move == 0) return SkipPast(file, '{');
    WriteRecordSlot(CurrentRecordSlot(), FormatMoveText(ctx, move, 0, wtm));
    moves_since_book = 0;
    ApplyRootMove(ctx, move, wtm);
    wtm = !wtm;
    if (wtm) game_move_number++;
  }
}

// The game record is lent a scratch file while records are replayed, so the game
// being played keeps its record.
struct ScratchGameRecord {
  ScratchGameRecord() : live(game_record_file), scratch(std::tmpfile()) { game_record_file = scratch; }
  ~ScratchGameRecord() {
    if (scratch) std::fclose(scratch);
    game_record_file = live;
  }
  ScratchGameRecord(const ScratchGameRecord&) = delete;
  ScratchGameRecord& operator=(const ScratchGameRecord&) = delete;
  FILE* live;
  FILE* scratch;
};

// The start position with White to move at move 1.
void SetUpImportStart(SearchContext* ctx) {
  start_fen[0] = '\0';
  SetUpStartPosition(&ctx->ply_state[0]);
  wtm = 1;
  game_move_number = 1;
}

// Splits `line` at `delimiters` into the word buffers of `words`.
int SplitLine(const std::string& line, char* words[kMaxWords], const char* delimiters) {
  static char buffers[kMaxWords][kWordSize];
  for (int i = 0; i < kMaxWords; i++) words[i] = buffers[i];
  return SplitIntoWords(line.c_str(), words, delimiters);
}

// A decimal word within low..high into `value`.
bool ReadWordInRange(const char* word, long long low, long long high, long long* value) {
  if (word[0] == '\0') return false;
  char* end = nullptr;
  errno = 0;
  *value = std::strtoll(word, &end, 10);
  return errno == 0 && *end == '\0' && *value >= low && *value <= high;
}

// The rest of a book-learning record's last line after its "{": three decimal numbers
// up to the "}", each within an int; false for anything else (also at the end of the file).
bool ReadLearnedTriple(FILE* file, int* value, int* depth, int* rating_difference) {
  std::string line;
  if (!ReadFileLine(file, &line)) return false;
  char* words[kMaxWords];
  if (SplitLine(line.substr(0, line.find('}')), words, " \t") < 3) return false;
  long long numbers[3];
  for (int i = 0; i < 3; i++)
    if (!ReadWordInRange(words[i], INT_MIN, INT_MAX, &numbers[i])) return false;
  *value = static_cast<int>(numbers[0]);
  *depth = static_cast<int>(numbers[1]);
  *rating_difference = static_cast<int>(numbers[2]);
  return true;
}

// Reports a CAP line that is not used, with its number.
void ReportCapLine(const char* message, int line_number) {
  PrintForClass(kShowAlways, "%s", message);
  PrintForClass(kShowAlways, "line number %d\n", line_number);
}

// The move text of a CAP line and the line cut after its field: after "pm", or the
// first move after "pv". False (reported) when neither is there or the field has no
// ";". An empty text answers true with `move` empty.
bool ReadCapMoveField(std::string* line, std::string* move, int line_number) {
  size_t field = line->find("pm");
  const bool variation = field == std::string::npos;
  if (variation) field = line->find("pv");
  if (field == std::string::npos) {
    ReportCapLine("\nERROR  CAP input line with neither pm nor pv field\n", line_number);
    return false;
  }
  const size_t start = line->find_first_not_of(" \t", field + 2);
  const size_t end = start == std::string::npos ? start : line->find(';', start);
  if (end == std::string::npos) {
    ReportCapLine(variation ? "\nERROR  CAP input line with partial pv field\n"
                            : "\nERROR  CAP input line with partial pm field\n",
                  line_number);
    return false;
  }
  *move = line->substr(start, end - start);
  line->resize(end);
  if (variation) move->resize(std::min(move->size(), move->find_first_of(" \t")));
  return true;
}

}  // namespace

bool ReadBookLearnText(SearchContext* ctx, FILE* file, bool clear) {
  if (!IsMainBookWritable()) {
    RefuseMissingFile("book.bin", " for writing");
    return false;
  }
  if (book_lrn_text_file == nullptr && !clear) {
    RefuseMissingFile("book.lrn", "");
    return false;
  }
  ScratchGameRecord record;
  if (record.scratch == nullptr) {
    PrintForClass(kShowAlways, "ERROR.  no scratch game record could be made: nothing is imported.\n");
    return false;
  }
  if (clear && (!ResetBookLearnFile() || !ClearBookRecordField(BookRecordField::kLearnedValue))) return false;
  int added = 0;
  for (int number = 1;; number++) {
    if (added % 10 == 0) std::printf(".");
    if (number % 600 == 0) std::printf(" (%d)\n", number);
    std::fflush(stdout);
    SetUpImportStart(ctx);
    for (int slot = 0; slot < kBlankedSlots; slot++) WriteRecordSlot(slot, "");
    if (!ReadRecordTags(file) || !ReadRecordMoves(ctx, file)) break;
    int value = 0, depth = 0, rating_difference = 0;
    if (!ReadLearnedTriple(file, &value, &depth, &rating_difference)) {
      PrintForClass(kShowAlways,
                    "ERROR.  book learning record %d has no {value depth rating} triple, skipped.\n", number);
      continue;
    }
    for (int i = 1; i <= kEarlySearches; i++) {
      early_search_scores[i] = value;
      early_search_depths[i] = depth;
    }
    learning_flags |= 1;
    own_rating = rating_difference;
    opponent_rating = 0;
    moves_since_book = kEarlySearches + 1;
    LearnBook(ctx, wtm, value, depth, 1, kLearnNow);
    added++;
  }
  game_move_number = 1;
  PrintForClass(kShowAlways, "\nadded %d learned book lines to book.bin\n", added);
  return true;
}

bool ReadCapScoreFile(SearchContext* ctx, FILE* file, bool clear) {
  if (!IsMainBookWritable()) {
    RefuseMissingFile("book.bin", " for writing");
    return false;
  }
  if (clear) ClearBookRecordField(BookRecordField::kCapValue);
  int line_number = 0, updated = 0;
  std::string line, move_text;
  char* words[kMaxWords];
  while (ReadLimitedLine(file, &line, kCapLineLimit)) {
    line_number++;
    if (line_number % 1000 == 0) std::printf(".");
    if (line_number % 60000 == 0) std::printf(" (%d)\n", line_number);
    std::fflush(stdout);
    const size_t ce = line.find("ce ");
    if (ce == std::string::npos) {
      ReportCapLine("\nERROR  CAP input line with no ce field\n", line_number);
      continue;
    }
    long long score = std::strtoll(line.c_str() + ce + 2, nullptr, 10);
    score = std::clamp<long long>(score, INT32_MIN + 1, INT32_MAX);
    if (!ReadCapMoveField(&line, &move_text, line_number)) continue;
    if (move_text.empty()) continue;
    const size_t acd = line.find("acd ");
    if (acd == std::string::npos) {
      ReportCapLine("\nERROR  CAP input line with no acd field\n", line_number);
      continue;
    }
    line.resize(acd);
    const int count = SplitLine(line, words, " \t;");
    if (!ParseFenPosition(&ctx->ply_state[0], count, words, 0, FenRefusal::kKeepPosition)) {
      PrintForClass(kShowAlways, "line number %d\n", line_number);
      continue;
    }
    const PackedMove move = ParseSanMove(ctx, move_text.c_str(), 0, wtm, 1, 0);
    if (move == 0) {
      PrintForClass(kShowAlways, "\nERROR  bad move in CAP input file\n");
      PrintForClass(kShowAlways, "line number %d  pm=/%s/  wtm=%d\n", line_number, move_text.c_str(), wtm);
      PrintBoardDiagram(stdout, ctx->current_board);
      continue;
    }
    if (StoreBookCapScore(ctx, wtm, move, static_cast<int>(score))) updated++;
  }
  PrintForClass(kShowGeneral, "updated   %d book CAP scores.\n", updated);
  PrintForClass(kShowGeneral, "processed %d book CAP scores.\n", line_number);
  return true;
}

bool ReadPositionLearnText(SearchContext* ctx, FILE* file, bool clear) {
  const char* missing = position_bin_file == nullptr        ? "position.bin"
                        : position_lrn_text_file == nullptr ? "position.lrn"
                                                            : nullptr;
  if (missing && !clear) {
    RefuseMissingFile(missing, "");
    return false;
  }
  std::string line;
  ReadFileLine(file, &line);
  if (clear && !ResetPositionFiles()) return false;
  int added = 0;
  char* words[kMaxWords];
  for (int number = 1;; number++) {
    if (!ReadRecordTags(file) || !ReadFileLine(file, &line)) break;
    int count = SplitLine(line, words, " \t;\n");
    if (count == 0 || std::strcmp(words[0], "setboard") != 0)
      PrintForClass(kShowAlways, "ERROR.  missing setboard command in file.\n");
    const bool placed = ParseFenPosition(&ctx->ply_state[0], count > 0 ? count - 1 : 0, words + 1, 0,
                                         FenRefusal::kKeepPosition);
    if (!ReadFileLine(file, &line)) break;
    if (!placed) continue;
    count = SplitLine(line.size() > 1 ? line.substr(1) : "", words, " \t,;{}\n");
    long long value = 0, move = 0, depth = 0;
    // Numbers outside an entry's fields would spill into their neighbours.
    if (count < 3 || !ReadWordInRange(words[0], -32767, 32767, &value) ||
        !ReadWordInRange(words[1], 0, (1 << 21) - 1, &move) || !ReadWordInRange(words[2], 0, 32767, &depth)) {
      PrintForClass(kShowAlways, "ERROR.  position record %d does not fit a table entry: skipped.\n", number);
      continue;
    }
    // The search plays a table move as it stands.
    if (move != 0 && !IsMoveLegal(ctx, 0, wtm, static_cast<PackedMove>(move))) {
      PrintForClass(kShowAlways,
                    "ERROR.  position record %d has a move that is not legal in its position: skipped.\n",
                    number);
      continue;
    }
    const uint64_t key = TableKey(ctx->current_board.hash_key, wtm);
    const PackedMove lesson_move = static_cast<PackedMove>(move);
    const LearnedPositionEntry entry =
        FormLessonEntry(key, static_cast<int>(value), lesson_move, static_cast<int>(depth));
    if (!StoreLesson(ctx, entry, static_cast<int>(value), lesson_move, static_cast<int>(depth))) break;
    added++;
  }
  LearnedPositionHeader header{0, -1};
  ReadLessonHeader(&header);
  PrintForClass(kShowGeneral, "added %d new positions to position.bin\n", added);
  PrintForClass(kShowGeneral, "      %d total positions in position.bin\n", header.lesson_count);
  if (position_bin_file) std::fflush(position_bin_file);
  if (position_lrn_text_file) std::fflush(position_lrn_text_file);
  return true;
}

int RunImportCommand(SearchContext* ctx) {
  // File names may hold '/'.
  command_word_count = SplitIntoWords(input_line, command_words, " \t;=");
  if (command_word_count < 2) {
    PrintDirect("usage:  import <filename> [clear]\n");
    return kCommandDone;
  }
  display_class_mask &= ~kShowGeneral;
  const char* path = command_words[1];
  if (RefuseLongFileName("import", 1, " \t;=")) return kCommandDone;
  if (IsLearningTextFile(path)) {
    PrintForClass(kShowAlways, "ERROR  you must not import either book.lrn or position.lrn\n");
    PrintForClass(kShowAlways, "       if you really want to do this, first rename them to\n");
    PrintForClass(kShowAlways, "       another filename and import those files.\n");
    return kCommandDone;
  }
  // Every message of the import reaches the log and standard output: read as input,
  // either would grow for ever.
  if (IsSameFile(path, log_stream) || IsSameFile(path, stdout)) {
    PrintRefusal("file in use", path,
                 "import: %s is a file Tavrok writes to while it imports: nothing is imported.\n", path);
    return kCommandDone;
  }
  FILE* file = OpenRegularFile(path);
  if (file == nullptr) {
    PrintForClass(kShowAlways, "unable to open %s for input\n", path);
    return kCommandDone;
  }
  char first[kWordSize] = "";
  if (std::fscanf(file, "%127s", first) != 1 || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return kCommandDone;
  }
  const bool clear = command_word_count > 2 && IsCommandWord(2, "clear");
  bool imported;
  if (std::strcmp(first, "position") == 0)
    imported = ReadPositionLearnText(ctx, file, clear);
  else if (std::strstr(first, "[White"))
    imported = ReadBookLearnText(ctx, file, clear);
  else
    imported = ReadCapScoreFile(ctx, file, clear);
  std::fclose(file);
  if (imported) {
    SetUpImportStart(ctx);
    moves_since_book = 0;
  }
  return kCommandDone;
}
