#include "interface/pgn.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/files.h"
#include "core/notation.h"
#include "core/printer.h"
#include "core/version.h"
#include "interface/cmd_protocol.h"
#include "interface/commands.h"
#include "interface/game.h"
#include "interface/input.h"

std::string pgn_line_buffer;
size_t pgn_line_offset = 0;
int pgn_line_number = 0;
int pgn_in_move_text = 0;
int pgn_play_weight = 0;
int pgn_fen_tags_returned = 0;

namespace {

constexpr int kCommentLineLimit = 100;
constexpr size_t kRememberedWordSize = 64;

// Copies `text` into a field of `size` bytes, cut to fit. (Every token passes here: a
// plain copy, not a formatted print.)
void CopyCut(char* field, size_t size, const char* text) {
  if (size == 0) return;
  const size_t length = strnlen(text, size - 1);
  std::memmove(field, text, length);
  field[length] = '\0';
}

const char* SkipLeading(const char* text, const char* skipped) {
  while (*text && std::strchr(skipped, *text)) text++;
  return text;
}

bool StartsWithLetter(const char* text) { return std::isalpha(static_cast<unsigned char>(*text)) != 0; }

// Reads the next line of `file` into pgn_line_buffer, whatever its length (cut at its
// line feed, the first carriage return made a blank), and counts it; false at the end
// of the file.
bool ReadPgnLine(FILE* file) {
  pgn_line_buffer.clear();
  pgn_line_offset = 0;
  // Standard input is read through the command stream's own line reader, which may
  // already hold the lines typed ahead.
  if (file == stdin) {
    char line[kInputLineSize];
    if (ReadInputLine(1, line) != 1) return false;
    pgn_line_buffer = line;
    pgn_line_number++;
    return true;
  }
  if (!ReadFileLine(file, &pgn_line_buffer)) return false;
  pgn_line_number++;
  return true;
}

// Moves the next blank-delimited word of the line's unread rest into `word`; false
// when the line holds no more words.
bool TakeWord(std::string* word) {
  size_t start = pgn_line_buffer.find_first_not_of(" \t", pgn_line_offset);
  if (start == std::string::npos) {
    pgn_line_offset = pgn_line_buffer.size();
    return false;
  }
  size_t end = pgn_line_buffer.find_first_of(" \t", start);
  if (end == std::string::npos) end = pgn_line_buffer.size();
  word->assign(pgn_line_buffer, start, end - start);
  pgn_line_offset = end;
  return true;
}

// The tag name right after "[" (blanks allowed between), into `name`.
void ReadTagName(const char* line, char* name, size_t size) {
  const char* p = std::strchr(line, '[');
  size_t n = 0;
  if (p) {
    p++;
    while (*p == ' ' || *p == '\t') p++;
    while (*p && !std::strchr(" \t\"]", *p) && n + 1 < size) name[n++] = *p++;
  }
  name[n] = '\0';
}

// The string after the line's first double quote, read as PGN writes it ("\\" is one
// backslash, "\"" a quote; a backslash before anything else is itself); false when
// the string does not end on the line.
bool ReadTagValue(const char* line, std::string* value) {
  const char* p = std::strchr(line, '"');
  if (!p) return false;
  value->clear();
  for (p++; *p; p++) {
    if (*p == '"') return true;
    if (*p == '\\' && (p[1] == '\\' || p[1] == '"')) p++;
    *value += *p;
  }
  return false;
}

// A tag line: stores a known tag's value. Answers true for a FEN tag, whose
// position has been set up and whose line yields nothing.
bool HandleTagLine() {
  std::string value;
  if (!ReadTagValue(input_line, &value)) return false;
  char name[32];
  ReadTagName(input_line, name, sizeof name);
  struct TagField {
    const char* name;
    char* field;
    size_t size;
  };
  const TagField fields[] = {
      {"Event", pgn_tags.pgn_tag_event, sizeof pgn_tags.pgn_tag_event},
      {"Site", pgn_tags.pgn_tag_site, sizeof pgn_tags.pgn_tag_site},
      {"Round", pgn_tags.pgn_tag_round, sizeof pgn_tags.pgn_tag_round},
      {"Date", pgn_tags.pgn_tag_date, sizeof pgn_tags.pgn_tag_date},
      {"WhiteElo", pgn_tags.pgn_tag_white_elo, sizeof pgn_tags.pgn_tag_white_elo},
      {"White", pgn_tags.white_player_name, sizeof pgn_tags.white_player_name},
      {"BlackElo", pgn_tags.pgn_tag_black_elo, sizeof pgn_tags.pgn_tag_black_elo},
      {"Black", pgn_tags.black_player_name, sizeof pgn_tags.black_player_name},
      {"Result", pgn_tags.pgn_tag_result, sizeof pgn_tags.pgn_tag_result},
  };
  for (const TagField& f : fields) {
    if (std::strcmp(name, f.name) == 0) {
      CopyCut(f.field, f.size, value.c_str());
      return false;
    }
  }
  if (std::strcmp(name, "FEN") != 0 || pgn_fen_tags_returned) return false;
  // The value is cut so that the command line always fits input_line.
  std::snprintf(input_line, sizeof input_line, "setboard %.*s",
                static_cast<int>(sizeof input_line - sizeof "setboard "), value.c_str());
  ExecuteCommand(search_context);
  return true;
}

// The number after "play" in a brace comment that directly follows the token just taken.
int ReadPlayWeight() {
  const char* p = pgn_line_buffer.c_str() + pgn_line_offset;
  while (*p == ' ' || *p == '\t') p++;
  if (*p != '{') return 0;
  const char* close = std::strchr(p, '}');
  if (!close) return 0;
  std::string comment(p + 1, close);
  size_t at = comment.find("play");
  if (at == std::string::npos) return 0;
  return std::atoi(comment.c_str() + at + 4);
}

// Skips a comment or variation that begins with `word`. Answers kPgnEnd at the end of
// the file, kPgnVariation in mode 1 with the remembered first word in input_line, and
// otherwise -2 (go on with the next word).
int SkipCommentOrVariation(FILE* file, int mode, std::string* word) {
  int comment_depth = 0, variation_depth = 0, bracket_depth = 0;
  int start_line = pgn_line_number;
  char remembered[kRememberedWordSize] = "";
  for (;;) {
    for (char& c : *word) {
      switch (c) {
        case '{': comment_depth++; break;
        case '}': comment_depth--; break;
        case '(':
          if (comment_depth == 0) variation_depth++;
          break;
        case ')':
          if (comment_depth == 0) variation_depth--;
          break;
        case '[':
          if (comment_depth == 0) bracket_depth++;
          break;
        case ']':
          if (comment_depth == 0) bracket_depth--;
          break;
        default: continue;
      }
      c = ' ';
    }
    if (!remembered[0]) {
      const char* first = word->c_str();
      while (*first == ' ') first++;
      size_t length = std::strcspn(first, " ");
      std::string candidate(first, length);
      if (IsDigitCastlingText(candidate.c_str()) ||
          StartsWithLetter(SkipLeading(candidate.c_str(), "0123456789.")))
        CopyCut(remembered, sizeof remembered, candidate.c_str());
    }
    if (comment_depth == 0 && variation_depth == 0 && bracket_depth == 0) break;
    while (!TakeWord(word)) {
      pgn_in_move_text = 0;
      if (!ReadPgnLine(file)) return kPgnEnd;
      pgn_in_move_text = 1;
    }
    if (pgn_line_number - start_line > kCommentLineLimit) {
      PrintForClass(kShowAlways, "ERROR.  comment spans over 100 lines, starting at line %d\n", start_line);
      comment_depth = variation_depth = bracket_depth = 0;
      break;
    }
  }
  if (mode == 1 && remembered[0]) {
    CopyCut(input_line, sizeof input_line, remembered);
    return kPgnVariation;
  }
  return -2;
}

}  // namespace

int StorePgnTagLine() { return HandleTagLine() ? 1 : 0; }

void SetPgnResult(const char* result) {
  std::snprintf(pgn_tags.pgn_tag_result, sizeof pgn_tags.pgn_tag_result, "%s", result);
}

int IsDigitCastlingText(const char* text) {
  const char* rest = nullptr;
  if (std::strncmp(text, "0-0-0", 5) == 0)
    rest = text + 5;
  else if (std::strncmp(text, "0-0", 3) == 0)
    rest = text + 3;
  else
    return 0;
  return rest[0] == '\0' || ((rest[0] == '+' || rest[0] == '#') && rest[1] == '\0');
}

int IsPassText(const char* text) { return std::strcmp(text, "pass") == 0 || std::strcmp(text, "--") == 0; }

int ScanPgnToken(FILE* file, int mode) {
  pgn_play_weight = 0;
  if (file == nullptr) {
    pgn_line_number = 0;
    pgn_in_move_text = 0;
    pgn_line_buffer.clear();
    pgn_line_offset = 0;
    return 0;
  }
  if (mode == -2) return pgn_line_number;
  if (mode == -1) {
    pgn_in_move_text = 0;
    mode = 0;
  }
  static std::string word;
  for (;;) {
    if (!pgn_in_move_text) {
      if (!ReadPgnLine(file)) return kPgnEnd;
      size_t first = pgn_line_buffer.find_first_not_of(" \t");
      if (first != std::string::npos && pgn_line_buffer[first] == '[') {
        CopyCut(input_line, sizeof input_line, pgn_line_buffer.c_str());
        if (!HandleTagLine()) return kPgnTagLine;
        pgn_line_offset = pgn_line_buffer.size();
      }
      pgn_in_move_text = 1;
    }
    if (!TakeWord(&word)) {
      pgn_in_move_text = 0;
      continue;
    }
    if (word.find_first_of("{(") == std::string::npos) {
      const char* token = IsDigitCastlingText(word.c_str()) ? word.c_str() : SkipLeading(word.c_str(), "0123456789.");
      if (StartsWithLetter(token) || std::strchr(token, '-')) {
        CopyCut(input_line, sizeof input_line, token);
        pgn_play_weight = ReadPlayWeight();
        return kPgnMoveToken;
      }
      continue;
    }
    int result = SkipCommentOrVariation(file, mode, &word);
    if (result != -2) return result;
  }
}

namespace {

// The move text of a token: its move number skipped and its annotation marks cut off.
std::string MoveTextOfToken(const char* token) {
  std::string text = token;
  size_t end = text.find_last_not_of("!?");
  text.resize(end == std::string::npos ? 0 : end + 1);
  if (!IsDigitCastlingText(text.c_str())) text = SkipLeading(text.c_str(), "0123456789./-");
  return text;
}

}  // namespace

int IsMoveShapedToken(const char* token) {
  std::string text = MoveTextOfToken(token);
  return IsDigitCastlingText(text.c_str()) || StartsWithLetter(text.c_str());
}

int32_t ParseMoveToken(SearchContext* ctx, const char* token, int ply, int side) {
  std::string text = MoveTextOfToken(token);
  if (!IsDigitCastlingText(text.c_str()) && !StartsWithLetter(text.c_str())) return 0;
  if (text == "exit") return -1;
  return static_cast<int32_t>(ParseSanMove(ctx, text.c_str(), ply, side, 1, 0));
}

int32_t ReadMoveFromFile(SearchContext* ctx, FILE* file, int side, int stop_at_non_move) {
  char word[128];
  for (;;) {
    int c;
    do c = std::fgetc(file);
    while (c != EOF && std::isspace(c));
    if (c == EOF) return -1;
    size_t n = 0;
    while (c != EOF && !std::isspace(c)) {
      if (n + 1 < sizeof word) word[n++] = static_cast<char>(c);
      c = std::fgetc(file);
    }
    word[n] = '\0';
    const char* text = IsDigitCastlingText(word) ? word : SkipLeading(word, "0123456789.");
    PackedMove move = 0;
    if (IsDigitCastlingText(text) || StartsWithLetter(text)) {
      if (std::strcmp(text, "exit") == 0) return -1;
      move = ParseSanMove(ctx, text, 0, side, 1, 0);
    }
    if (move || stop_at_non_move) return static_cast<int32_t>(move);
  }
}

void FormatSixFieldFen(const char* start_text, char* out, size_t out_size) {
  char words[6][128] = {};
  int count = 0;
  const char* p = start_text;
  while (*p && count < 6) {
    while (*p == ' ' || *p == ';') p++;
    if (!*p) break;
    size_t length = std::strcspn(p, " ;");
    std::snprintf(words[count++], sizeof words[0], "%.*s", static_cast<int>(length), p);
    p += length;
  }
  const char* placement = count > 0 ? words[0] : "8/8/8/8/8/8/8/8";
  const char* side = count > 1 ? words[1] : "w";
  const char* castling = "-";
  const char* en_passant = "-";
  const char* halfmove = "0";
  const char* fullmove = "1";
  int next = 2;
  // A stored start text leaves out empty fields, so a square after the side to move
  // is the en-passant field.
  if (next < count && !(std::strlen(words[next]) == 2 && words[next][0] >= 'a' && words[next][0] <= 'h')) {
    castling = words[next++];
  }
  if (next < count) en_passant = words[next++];
  if (next < count) halfmove = words[next++];
  if (next < count) fullmove = words[next++];
  std::snprintf(out, out_size, "%s %s %s %s %s %s", placement, side, castling, en_passant, halfmove,
                fullmove);
}

std::string EscapeTagValue(const char* value) {
  std::string out;
  for (const char* p = value; *p; p++) {
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p;
  }
  return out;
}

namespace {

// Gives a six-field FEN the side that moves first in the record. A side that passed
// its first turn ("white"/"black" after a set-up) leaves no en-passant square.
void SetFenSideToMove(char* fen, size_t size, char side) {
  std::vector<std::string> fields;
  for (const char* p = fen; *p;) {
    size_t length = std::strcspn(p, " ");
    if (length) fields.emplace_back(p, length);
    p += length;
    p += std::strspn(p, " ");
  }
  if (fields.size() != 6 || fields[1][0] == side) return;
  std::snprintf(fen, size, "%s %c %s - %s %s", fields[0].c_str(), side, fields[2].c_str(), fields[4].c_str(),
                fields[5].c_str());
}

}  // namespace

void WritePgnTagLines(FILE* out) {
  std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  std::fprintf(out, "[Event \"%s\"]\n", EscapeTagValue(pgn_tags.pgn_tag_event).c_str());
  std::fprintf(out, "[Site \"%s\"]\n", EscapeTagValue(pgn_tags.pgn_tag_site).c_str());
  std::fprintf(out, "[Date \"%4d.%02d.%02d\"]\n", today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
  std::fprintf(out, "[Round \"%s\"]\n", EscapeTagValue(pgn_tags.pgn_tag_round).c_str());
  std::fprintf(out, "[White \"%s\"]\n", EscapeTagValue(pgn_tags.white_player_name).c_str());
  std::fprintf(out, "[WhiteElo \"%s\"]\n", EscapeTagValue(pgn_tags.pgn_tag_white_elo).c_str());
  std::fprintf(out, "[Black \"%s\"]\n", EscapeTagValue(pgn_tags.black_player_name).c_str());
  std::fprintf(out, "[BlackElo \"%s\"]\n", EscapeTagValue(pgn_tags.pgn_tag_black_elo).c_str());
  std::fprintf(out, "[Result \"%s\"]\n", EscapeTagValue(pgn_tags.pgn_tag_result).c_str());
}

int RunSavegameCommand(SearchContext* /*ctx*/) {
  // File names may hold '/'.
  command_word_count = SplitIntoWords(input_line, command_words, " \t=");
  if (RefuseLongFileName("savegame", 1, " \t=")) return kCommandDone;
  const std::string name = CommandWord(1);
  FILE* out = stdout;
  if (!name.empty()) {
    if (RefuseWritingEngineFile(name.c_str())) return kCommandDone;
    out = std::fopen(name.c_str(), "w");
    if (out == nullptr) {
      std::printf("unable to open %s for write.\n", name.c_str());
      return kCommandDone;
    }
  }
  WritePgnTagLines(out);

  char slot[16];
  int slots = CurrentRecordSlot();
  bool starts_with_black = !(wtm == 1 && game_move_number == 1) && ReadRecordSlot(0, slot, sizeof slot) &&
                           std::strcmp(slot, "pass") == 0;
  char fen[256];
  if (start_fen[0]) {
    FormatSixFieldFen(start_fen, fen, sizeof fen);
    SetFenSideToMove(fen, sizeof fen, starts_with_black ? 'b' : 'w');
    std::fprintf(out, "[FEN \"%s\"]\n[SetUp \"1\"]\n", fen);
  } else if (starts_with_black) {
    std::fprintf(out, "[FEN \"%s\"]\n[SetUp \"1\"]\n",
                 "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
  }
  std::fprintf(out, "\n");

  std::string line;
  int first = 0;
  if (starts_with_black) {
    line = "1... ";
    first = 1;
  }
  for (int i = first; i < slots; i++) {
    // Without a readable record the move text ends: empty moves are no PGN.
    if (!ReadRecordSlot(i, slot, sizeof slot)) break;
    if (i % 2 == 0) line += std::to_string(i / 2 + 1) + ". ";
    // A pass in mid-game is written in the common null-move form.
    line += std::strcmp(slot, "pass") == 0 ? "--" : slot;
    line += ' ';
    if (line.size() >= 60) {
      std::fprintf(out, "%s\n", line.c_str());
      line.clear();
    }
  }
  std::fprintf(out, "%s", line.c_str());
  std::fprintf(out, "%s\n", pgn_tags.pgn_tag_result);
  if (out != stdout && !CloseWrittenFile(out)) {
    ReportFailedWrite(name.c_str());
    return kCommandDone;
  }
  std::printf("PGN save complete.\n");
  std::fflush(stdout);
  return kCommandDone;
}
