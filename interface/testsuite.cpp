#include "interface/testsuite.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "book/bookfile.h"
#include "core/board.h"
#include "core/diagram.h"
#include "core/fen.h"
#include "core/files.h"
#include "core/game_state.h"
#include "core/notation.h"
#include "core/printer.h"
#include "core/settings.h"
#include "core/words.h"
#include "interface/analyze.h"
#include "interface/cmd_game.h"
#include "interface/cmd_protocol.h"
#include "interface/commands.h"
#include "interface/input.h"
#include "interface/interrupt.h"
#include "search/eval/evaluate.h"
#include "search/eval/king.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/root.h"
#include "search/status.h"

namespace {

constexpr char kBannerRule[] = "======================================================================";
constexpr int kDefaultHoldLimit = 99;

int test_file_depth = 0;  // titled suites running, one started by a line of another

// A suite's line may run another test or an evaluation test: when that ends, the run
// the line came from goes on with its own hold limit and still as a test run.
struct OuterRunSettings {
  int hold_limit = solution_hold_limit;
  int32_t test_run = in_test_run;
  ~OuterRunSettings() {
    solution_hold_limit = hold_limit;
    in_test_run = test_run;
  }
};

// Words of one line in buffers of their own: the interpreter's words are rewritten by
// every command a reader runs.
struct WordList {
  char buffers[kMaxWords][kWordSize];
  char* words[kMaxWords];
  int count = 0;
  WordList() {
    for (int i = 0; i < kMaxWords; i++) words[i] = buffers[i];
  }
  int Split(const char* line, const char* delimiters) {
    return count = SplitIntoWords(line, words, delimiters);
  }
  void Assign(const std::vector<std::string>& texts) {
    count = 0;
    for (const std::string& text : texts) {
      if (count == kMaxWords) break;
      std::snprintf(buffers[count++], kWordSize, "%s", text.c_str());
    }
  }
};

// Reads one line of at most 511 characters (the rest of a longer one is dropped);
// the first carriage return becomes a blank. False at the end of the file.
bool ReadSuiteLine(FILE* file, char line[kInputLineSize]) {
  int length = 0;
  int c = 0;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (length < kInputLineSize - 1) line[length++] = c == '\0' ? ' ' : static_cast<char>(c);
  }
  line[length] = '\0';
  if (char* cr = std::strchr(line, '\r')) *cr = ' ';
  return any;
}

bool IsBlankText(const char* text) { return text[std::strspn(text, " \t")] == '\0'; }

FILE* OpenSuiteFile(const char* name) {
  FILE* file = OpenRegularFile(name);
  if (file == nullptr) {
    std::printf("file %s does not exist.\n", name);
    std::fflush(stdout);
  }
  return file;
}

// A line that is not run, with why and the line itself.
void ReportSkippedLine(const char* reason, const char* line) {
  PrintForClass(kShowAlways, "Error %s, input string follows\n%s\n", reason, line);
}

// The banner of a titled position: the title words until the text passes 65
// characters, padded (on standard output only) to 67.
void PrintTitleBanner(const WordList& title) {
  PrintForClass(kShowAlways, "%s\n", kBannerRule);
  PrintForClass(kShowAlways, "! ");
  int length = 2;
  for (int i = 1; i < title.count && length <= 65; i++) {
    PrintForClass(kShowAlways, "%s ", title.words[i]);
    length += static_cast<int>(std::strlen(title.words[i])) + 1;
  }
  if (length < 67) std::printf("%*s", 67 - length, "");
  PrintForClass(kShowAlways, "!\n");
  PrintForClass(kShowAlways, "%s\n", kBannerRule);
}

void PrintIdBanner(const std::string& id) {
  PrintForClass(kShowAlways, "%s\n", kBannerRule);
  PrintForClass(kShowAlways, "! %s ", id.c_str());
  const int padding = 66 - static_cast<int>(id.size());
  if (padding > 0) std::printf("%*s", padding, "");
  PrintForClass(kShowAlways, "!\n");
  PrintForClass(kShowAlways, "%s\n", kBannerRule);
}

// Reads the solution moves words[first..] for the side to move into solution_moves
// and prints them. With `marks`, a word ending in "?" makes the moves ones to avoid
// and one ending in "!" best moves; a lone check mark is passed over. Moves beyond
// the sixteenth are dropped with a message. Answers the number of legal solution moves.
int ReadSolutionMoves(SearchContext* ctx, WordList& list, int first, bool marks) {
  solution_count = 0;
  PrintForClass(kShowAlways, "solution ");
  int dropped = 0;
  for (int i = first; i < list.count; i++) {
    char* word = list.words[i];
    size_t length = std::strlen(word);
    // A check mark written apart from its move ("Qd1 +") belongs to that move.
    if (length > 0 && std::strspn(word, "+#") == length) continue;
    if (marks && length > 0 && word[length - 1] == '?') {
      solution_is_avoid = 1;
      word[length - 1] = '\0';
    } else if (marks && length > 0 && word[length - 1] == '!') {
      solution_is_avoid = 0;
      word[length - 1] = '\0';
    }
    if (solution_count == kMaxSolutionMoves) {
      dropped++;
      continue;
    }
    PackedMove move = ParseSanMove(ctx, word, 0, wtm, 0, 0);
    if (move == 0) {
      PrintBoardDiagram(stdout, ctx->current_board);
      continue;
    }
    solution_moves[solution_count++] = move;
    PrintForClass(kShowAlways, "%d. %s%s", solution_count, FormatMoveText(ctx, move, 0, wtm),
                  solution_is_avoid ? "? " : "  ");
  }
  PrintForClass(kShowAlways, "\n");
  if (dropped)
    PrintForClass(kShowAlways, "Error more than %d solution moves, the last %d ignored\n", kMaxSolutionMoves,
                  dropped);
  return solution_count;
}

// The move the search chose: the first of its line, or the first root move when it
// was stopped before it adopted one.
PackedMove ChosenTestMove(const SearchContext* ctx) {
  if (ctx->ply_lines[0].pathl > 0) return ctx->ply_lines[0].moves[1];
  return root_move_count > 0 ? root_move_list[0].candidate_move : 0;
}

// Searches the position, judges the engine's move against the solution moves and
// adds the search to the totals.
void SearchAndJudge(SearchContext* ctx, TestTotals* totals) {
  SearchTestPosition(ctx);
  totals->tried++;
  const bool solved = MatchesSolution(ChosenTestMove(ctx));
  if (solved) totals->right++;
  PrintForClass(kShowAlways,
                solved ? "----------------------> solution correct (%d/%d).\n"
                       : "----------------------> solution incorrect (%d/%d).\n",
                totals->right, totals->tried);
  totals->nodes += ctx->nodes;
  totals->depth += current_iteration;
  totals->time += last_clock_reading - search_start_time;
}

// Reads the solution of words[first..], then searches and judges; a solution without a
// legal move is reported and the position not counted.
void RunSolution(SearchContext* ctx, WordList& list, int first, bool marks, const char* line,
                 TestTotals* totals) {
  if (ReadSolutionMoves(ctx, list, first, marks) == 0) {
    ReportSkippedLine("no legal solution move", line);
    return;
  }
  SearchAndJudge(ctx, totals);
}

// One EPD line taken apart: the position's fields, the solution field and the id.
struct EpdRecord {
  std::vector<std::string> position;  // placement, side, castling, en passant, numeric counters
  std::vector<std::string> moves;     // the operands of bm, or of am when there is no bm
  bool has_solution = false;
  bool avoid = false;
  std::string id;
  bool has_id = false;
};

bool IsDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The blank-separated words of `text`.
std::vector<std::string> SplitBlanks(const std::string& text) {
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = text.find_first_not_of(" \t", at)) != std::string::npos) {
    size_t end = text.find_first_of(" \t", at);
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// The position is at most four fields (ending early at a "bm", "am" or "id") and then
// the counters that are numbers; the operations follow, each ended by ";" (outside double quotes). With both
// a bm and an am operation, bm is the solution.
EpdRecord ParseEpdLine(const std::string& line) {
  EpdRecord record;
  size_t at = 0;
  auto next_field = [&]() -> std::string {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos || line[at] == ';') return "";
    size_t end = line.find_first_of(" \t;", at);
    std::string field = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end;
    return field;
  };
  for (int i = 0; i < 4; i++) {
    size_t before = at;
    std::string field = next_field();
    if (field.empty()) break;
    if (field == "bm" || field == "am" || field == "id") {  // a short position ends at its first operation
      at = before;
      break;
    }
    record.position.push_back(field);
  }
  for (int i = 0; i < 2 && at != std::string::npos; i++) {
    size_t before = at;
    std::string counter = next_field();
    if (!IsDigits(counter)) {
      at = before;
      break;
    }
    record.position.push_back(counter);
  }
  std::vector<std::string> operations;
  std::string current;
  bool quoted = false;
  for (size_t i = at == std::string::npos ? line.size() : at; i < line.size(); i++) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ';' && !quoted) {
      operations.push_back(current);
      current.clear();
    } else {
      current += line[i];
    }
  }
  operations.push_back(current);

  std::vector<std::string> avoid_moves;
  bool has_avoid = false;
  for (const std::string& operation : operations) {
    std::vector<std::string> words = SplitBlanks(operation);
    if (words.empty()) continue;
    if (words[0] == "bm" && !record.has_solution) {
      record.has_solution = true;
      record.moves.assign(words.begin() + 1, words.end());
    } else if (words[0] == "am" && !has_avoid) {
      has_avoid = true;
      avoid_moves.assign(words.begin() + 1, words.end());
    } else if (words[0] == "id" && !record.has_id && words.size() > 1) {
      record.has_id = true;
      size_t open = operation.find('"');
      if (open != std::string::npos) {
        size_t close = operation.find('"', open + 1);
        record.id =
            operation.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
      } else {
        record.id = words[1];
      }
    }
  }
  if (!record.has_solution && has_avoid) {
    record.has_solution = true;
    record.avoid = true;
    record.moves = avoid_moves;
  }
  return record;
}

void RunEpdLine(SearchContext* ctx, const char* line, WordList& list, TestTotals* totals) {
  EpdRecord record = ParseEpdLine(line);
  if (!record.has_solution) {
    ReportSkippedLine("am/bm field missing", line);
    return;
  }
  if (record.has_id) PrintIdBanner(record.id);
  list.Assign(record.position);
  if (!SetUpBoardPosition(ctx, list.count, list.words, FenRefusal::kKeepPosition)) {
    ReportSkippedLine("bad position", line);
    return;
  }
  list.Assign(record.moves);
  solution_is_avoid = record.avoid ? 1 : 0;
  RunSolution(ctx, list, 0, false, line, totals);
}

}  // namespace

void BeginTestRun() {
  in_test_run = 1;
  CloseBookFiles();  // no book move for the rest of the process
}

void EndTestRun() {
  solution_count = 0;
  solution_is_avoid = 0;
  solution_hold_limit = kDefaultHoldLimit;
  in_test_run = 0;
}

void SearchTestPosition(SearchContext* ctx) {
  WipeHashTables();
  saved_line.pathl = 0;
  saved_line.found_depth = 0;
  lazy_margin = 200;
  positional_margin = 300;
  searching_own_move = 1;
  ctx->ply_state[1] = ctx->ply_state[0];
  RunDeepeningLoop(wtm, 1, 0);
  searching_own_move = 0;
  // An aborting line typed during the search runs afterwards; it ends no game move.
  own_search_aborted = 0;
}

void PrintTestSummary(const TestTotals& totals) {
  if (totals.tried == 0) return;
  const int wrong = totals.tried - totals.right;
  const int64_t time = totals.time > 0 ? totals.time : 1;
  PrintForClass(kShowAlways, "\n\n\n");
  PrintForClass(kShowAlways, "test results summary:\n\n");
  PrintForClass(kShowAlways, "total positions searched..........%12d\n", totals.tried);
  PrintForClass(kShowAlways, "number right......................%12d\n", totals.right);
  PrintForClass(kShowAlways, "number wrong......................%12d\n", wrong);
  PrintForClass(kShowAlways, "percentage right..................%12d\n", totals.right * 100 / totals.tried);
  PrintForClass(kShowAlways, "percentage wrong..................%12d\n", wrong * 100 / totals.tried);
  PrintForClass(kShowAlways, "total nodes searched..............%12" PRIu64 "\n", totals.nodes);
  PrintForClass(kShowAlways, "average search depth..............%12.1f\n",
                static_cast<double>(totals.depth) / totals.tried);
  PrintForClass(kShowAlways, "nodes per second..................%12" PRIu64 "\n",
                totals.nodes * 100 / static_cast<uint64_t>(time));
}

void RunTitledTestSuite(const char* name) {
  SearchContext* ctx = search_context;
  FILE* file = OpenSuiteFile(name);
  if (file == nullptr) return;
  PrintForClass(kShowAlways, "\n");
  char line[kInputLineSize];
  // The first line only tells the format.
  if (!ReadSuiteLine(file, line) || std::strstr(line, "title") == nullptr) {
    std::fclose(file);
    RunEpdTestSuite(name);
    return;
  }
  BeginTestRun();
  TestTotals totals;
  auto list = std::make_unique<WordList>();
  while (ReadSuiteLine(file, line)) {
    if (list->Split(line, " ;") == 0) continue;
    const char* first = list->words[0];
    // "exit" ends the suite as it ends a command file, never the stream that called it.
    if (std::strcmp(first, "end") == 0 || std::strcmp(first, "exit") == 0) break;
    if (std::strcmp(first, "title") == 0) {
      PrintTitleBanner(*list);
    } else if (std::strcmp(first, "solution") == 0) {
      solution_is_avoid = 0;
      RunSolution(ctx, *list, 1, true, line, &totals);
    } else {
      std::memcpy(input_line, line, sizeof input_line);
      if (ExecuteCommand(ctx) == kNotACommand)
        PrintForClass(kShowAlways, "unrecognized/illegal command: %s\n", line);
    }
  }
  std::fclose(file);
  PrintTestSummary(totals);
  EndTestRun();
}

void RunEpdTestSuite(const char* name) {
  SearchContext* ctx = search_context;
  FILE* file = OpenSuiteFile(name);
  if (file == nullptr) return;
  BeginTestRun();
  TestTotals totals;
  auto list = std::make_unique<WordList>();
  char line[kInputLineSize];
  while (ReadSuiteLine(file, line))
    if (!IsBlankText(line)) RunEpdLine(ctx, line, *list, &totals);
  std::fclose(file);
  PrintTestSummary(totals);
  EndTestRun();
}

void RunEvalTestFile(const char* name) {
  SearchContext* ctx = search_context;
  FILE* file = OpenSuiteFile(name);
  if (file == nullptr) return;
  in_test_run = 1;
  auto list = std::make_unique<WordList>();
  char line[kInputLineSize];
  while (ReadSuiteLine(file, line)) {
    if (list->Split(line, " ;") == 0) continue;
    if (std::strcmp(list->words[0], "end") == 0) break;
    // A refused position would otherwise be scored as the one before it.
    if (!ParseFenPosition(&ctx->ply_state[0], list->count, list->words, 0, FenRefusal::kKeepPosition)) {
      ReportSkippedLine("bad position", line);
      continue;
    }
    ctx->ply_state[0].white_castling = 0;
    ctx->ply_state[0].black_castling = 0;
    search_root_side = wtm;
    PrepareSearchTables(ctx, wtm);
    ctx->pawn_entry.pawn_key = 0;
    const int score = ScorePosition(ctx, 0, 1, -999999, 999999);
    for (int i = 2; i + 1 < list->count; i++) {
      if (std::strcmp(list->words[i], "id") != 0) continue;
      PrintForClass(kShowAlways, "id=%s  ", list->words[i + 1]);
      break;
    }
    PrintForClass(kShowAlways, "score=%d\n", score);
  }
  std::fclose(file);
  in_test_run = 0;
  solution_hold_limit = kDefaultHoldLimit;
}

int RunTestCommand(SearchContext* /*ctx*/) {
  // File names may hold '/'.
  const int count = SplitIntoWords(input_line, command_words, " \t;=");
  long hold_limit = kDefaultHoldLimit;
  if (count < 2 || (count > 2 && !ReadIntegerInRange(command_words[2], 1, 1000000, &hold_limit))) {
    PrintDirect("usage:  test <filename> [exitcnt]\n");
    return kCommandDone;
  }
  if (RefuseLongFileName("test", 1, " \t;=")) return kCommandDone;
  const std::string name = command_words[1];
  // A suite that runs itself, directly or through another, would never end.
  if (test_file_depth == kMaxCommandFileDepth) {
    PrintRefusal("test files nested too deeply", name.c_str(),
                 "%s is not read: test files are nested %d deep already.\n", name.c_str(),
                 kMaxCommandFileDepth);
    return kCommandDone;
  }
  {
    OuterRunSettings outer;
    solution_hold_limit = static_cast<int>(hold_limit);
    test_file_depth++;
    RunOutsideAnalysis([&] { RunTitledTestSuite(name.c_str()); });
    test_file_depth--;
  }
  ClearKeptLine();
  return kCommandDone;
}

int RunEvtestCommand(SearchContext* /*ctx*/) {
  // File names may hold '/'.
  if (SplitIntoWords(input_line, command_words, " \t;=") < 2) {
    PrintDirect("usage:  evtest <filename> [exitcnt]\n");
    return kCommandDone;
  }
  if (RefuseLongFileName("evtest", 1, " \t;=")) return kCommandDone;
  const std::string name = command_words[1];
  {
    OuterRunSettings outer;
    RunEvalTestFile(name.c_str());
  }
  ClearKeptLine();
  return kCommandDone;
}
