/*
 * Changes, lists and saves the evaluation terms by slot number and breaks the static score of the
 * game position into parts. Names, kinds and value pointers are parallel arrays indexed by slot:
 * kind 0 is a single value, kTermSquareTable is 64 values, and another kind is itself the number
 * of values. Files are written in the syntax of the commands, so loading a personality just runs
 * its lines, and its "evaluation" lines arrive at SetEvaluationTerm like typed ones. Only the
 * shared flag personality_loading tells the two cases apart, and it silences the old and new
 * values.
 */
#include "interface/cmd_eval.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "core/board.h"
#include "core/files.h"
#include "core/printer.h"
#include "core/version.h"
#include "interface/cmd_protocol.h"
#include "interface/commands.h"
#include "interface/display.h"
#include "interface/game.h"
#include "interface/input.h"
#include "interface/startup.h"
#include "search/eval/evaluate.h"
#include "search/eval/king.h"
#include "search/eval/material.h"
#include "search/eval/pawns.h"
#include "search/eval/terms.h"
#include "search/format.h"
#include "search/iterate.h"
#include "search/search.h"

int personality_loading = 0;

namespace {

// Shows the values of a slot: an array or square table through the term-table printer.
void PrintTermValues(int slot) {
  PrintTermTable(eval_term_value_ptrs[slot], eval_term_kinds[slot]);
}

void ListEvaluationTerms() {
  for (int slot = 0; slot < kTermSlots; slot++) {
    const char* name = eval_term_names[slot];
    if (name == nullptr) continue;
    // A named slot without a value pointer is a heading of the list. This test has to come first,
    // because the branches below read through the pointer.
    if (eval_term_value_ptrs[slot] == nullptr)
      std::printf("------------%s\n", name);
    else if (eval_term_kinds[slot] == 0)
      std::printf("%3d  %s %7d\n", slot, name, *eval_term_value_ptrs[slot]);
    else {
      std::printf("%3d  %s\n", slot, name);
      PrintTermValues(slot);
    }
  }
  std::printf("\n");
  std::fflush(stdout);
}

// "evaluation save": the term lines and "exit", in the current directory.
void SaveEvaluationTerms(const char* typed) {
  // The extension is added whatever was typed, so "sharp" becomes "sharp.vtx" and "sharp.vtx"
  // becomes "sharp.vtx.vtx". PersonalityFileName differs in both this and the directory.
  std::string name = std::string(typed) + kPersonalityExtension;
  // The refusal must precede fopen, since mode "wb" empties an existing file as soon as it is
  // opened.
  if (RefuseWritingEngineFile(name.c_str())) return;
  FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) {
    std::printf("ERROR.  Unable to open %s for writing\n", typed);
    std::fflush(stdout);
    return;
  }
  std::printf("saving to file \"%s\"\n", name.c_str());
  std::fflush(stdout);
  WriteEvaluationLines(file);
  std::fputs("exit", file);
  // The single writes are not checked; a failure is reported from the answer of the close.
  if (!CloseWrittenFile(file)) ReportFailedWrite(name.c_str());
}

// Sets slot `slot` from the words after the slot number, showing old and new values
// unless a personality file is being loaded.
void SetEvaluationTerm(int slot) {
  // The caller has already refused slots whose value count is 0, and the reads through the value
  // pointer below rely on that. Words 0 and 1 are the command and the slot, so "evaluation 12 50"
  // has three words and gives one value. The count must match exactly; a table can't be set in
  // part.
  const int size = TermValueCount(slot);
  const int given = command_word_count - 2;
  const char* name = eval_term_names[slot];
  if (given != size) {
    if (eval_term_kinds[slot] == 0)
      std::printf("this eval term requires exactly 1 value.\n");
    else
      std::printf("this eval term (%s [%d]) requires exactly %d values.\n", name, slot, size);
    std::fflush(stdout);
    return;
  }
  int32_t values[kMaxWords] = {};  // given equals the slot size, at most 128
  for (int i = 0; i < given; i++) {
    long value = 0;
    // Two tests, so that a word that is no number and a number too large for 32 bits get different
    // messages. Values are gathered in the local array first, so a bad word in the middle of a
    // table leaves the whole term unchanged.
    if (!IsIntegerText(CommandWord(2 + i))) {
      std::printf("ERROR.  %s is not a number.\n", CommandWord(2 + i));
      std::fflush(stdout);
      return;
    }
    if (!ReadIntegerInRange(CommandWord(2 + i), INT32_MIN, INT32_MAX, &value)) {
      std::printf("ERROR.  %s is not a value an evaluation term can hold.\n", CommandWord(2 + i));
      std::fflush(stdout);
      return;
    }
    values[i] = static_cast<int32_t>(value);
  }
  const bool one_value = eval_term_kinds[slot] == 0;
  // Copied before the store overwrites it. For a table this is just its first element and is not
  // shown; the old table is printed below from the live values, which also has to happen before
  // the store.
  const int32_t old_value = *eval_term_value_ptrs[slot];
  if (!one_value && !personality_loading) {
    std::printf("%2d  %s\n", slot, name);
    std::printf("old:\n");
    PrintTermValues(slot);
  }
  if (!StoreEvaluationTerm(slot, values, given)) {
    std::printf("ERROR.  The pawn value can not be 0.\n");
    std::fflush(stdout);
    return;
  }
  // Only the report is skipped while loading; the error messages above still appear.
  if (personality_loading) return;
  if (one_value) {
    PrintForClass(kShowGeneral, "%s old:%d  new:%d\n", name, old_value, values[0]);
  } else {
    std::printf("new:\n");
    PrintTermValues(slot);
  }
}

// A personality file's name: the typed name when it holds a directory, else in perspath;
// with `add_extension` ".vtx" is added unless the name holds it already.
std::string PersonalityFileName(const char* typed, bool add_extension) {
  std::string name = std::strchr(typed, '/') ? std::string(typed) : std::string(perspath) + "/" + typed;
  if (add_extension && std::strstr(typed, kPersonalityExtension) == nullptr) name += kPersonalityExtension;
  return name;
}

void SavePersonality(const char* typed) {
  std::string name = PersonalityFileName(typed, true);
  if (RefuseWritingEngineFile(name.c_str())) return;
  FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) {
    std::printf("ERROR.  Unable to open personality file %s for writing\n", typed);
    std::fflush(stdout);
    return;
  }
  std::printf("saving personality to file \"%s\"\n", name.c_str());
  std::fflush(stdout);
  std::fprintf(file, "# Tavrok v%s personality file\n", kVersionString);
  // Extensions are held in sixtieths and written as decimals with two places: 45 is written as
  // 0.75, and 40 is rounded to 0.67.
  std::fprintf(file, "extension/onerep      %4.2f\n", onerep_extension / 60.0);
  std::fprintf(file, "extension/check       %4.2f\n", check_extension / 60.0);
  std::fprintf(file, "extension/recapture   %4.2f\n", recapture_extension / 60.0);
  std::fprintf(file, "extension/pushpp      %4.2f\n", pushpp_extension / 60.0);
  std::fprintf(file, "extension/mate        %4.2f\n", mate_threat_extension / 60.0);
  // Whole-number division, then one less: a stored reduction of 180 is written as 2.
  std::fprintf(file, "selective             %d %d\n", null_reduction_min / 60 - 1, null_reduction_max / 60 - 1);
  WriteEvaluationLines(file);
  if (!CloseWrittenFile(file)) ReportFailedWrite(name.c_str());
}

// Runs the file's lines as commands, quietly; an "exit" in it ends only this file.
void LoadPersonality(SearchContext* ctx, const char* typed) {
  std::string name = PersonalityFileName(typed, false);
  PrintForClass(kShowGeneral, "Loading personality file %s\n", name.c_str());
  // The earlier value is restored instead of 0, so when a personality file loads another one, the
  // rest of the outer file still runs quietly.
  const int was_loading = personality_loading;
  personality_loading = 1;
  const int opened = RunCommandFile(ctx, name.c_str(), nullptr);
  personality_loading = was_loading;
  if (opened == kCommandFileUnreadable)
    PrintRefusal("unable to open personality file", name.c_str(), "ERROR.  Unable to open personality file %s\n",
                 name.c_str());
}

}  // namespace

void WriteEvaluationLines(FILE* file) {
  for (int slot = 0; slot < kTermSlots; slot++) {
    const int32_t* values = eval_term_value_ptrs[slot];
    if (values == nullptr || eval_term_names[slot] == nullptr) continue;
    const int kind = eval_term_kinds[slot];
    // Large enough for the longest single-value line: with a three-digit slot and an 11-character
    // value it takes 26 characters and the terminator.
    char piece[32];
    std::string line;
    if (kind == 0) {
      std::snprintf(piece, sizeof piece, "evaluation %3d %7d", slot, values[0]);
      line = piece;
    } else {
      std::snprintf(piece, sizeof piece, "evaluation %3d ", slot);
      line = piece;
      const int count = kind == kTermSquareTable ? 64 : kind;
      for (int i = 0; i < count; i++) {
        // For a square table, i ^ 56 reverses the ranks and keeps the files: the first value
        // written is element 56, the eighth is 63 and the ninth is 48. Other arrays go out in
        // index order.
        std::snprintf(piece, sizeof piece, "%d ", values[kind == kTermSquareTable ? i ^ 56 : i]);
        line += piece;
      }
    }
    // The command reader cuts a longer line, so such a term would not load back; a
    // trailing blank lost there loses no value.
    if (line.find_last_not_of(' ') + 1 > kInputLineSize - 1) {
      std::printf("WARNING: the line of evaluation term %d is longer than %d characters and will not load back.\n",
                  slot, kInputLineSize - 1);
      std::fflush(stdout);
    }
    // Added after the length test, so the newline is not counted there. A line that is too long is
    // still written after its warning.
    line += '\n';
    std::fputs(line.c_str(), file);
  }
}

int RunEvaluationCommand(SearchContext*) {
  // The word forms match only with their exact word count. "evaluation save" without a name
  // therefore falls through to the slot number test below.
  if (command_word_count == 2 && IsCommandWord(1, "list")) {
    ListEvaluationTerms();
    return kCommandDone;
  }
  if (command_word_count == 3 && IsCommandWord(1, "save")) {
    if (!RefuseLongFileName("evaluation", 2, CommandLineDelimiters(input_line)))
      SaveEvaluationTerms(CommandWord(2));
    return kCommandDone;
  }
  if (command_word_count < 2) {
    PrintDirect("usage:  evaluation list | save <filename> | <term> <values>\n");
    return kCommandDone;
  }
  long slot = 0;
  // The range test comes first and short-circuits, so TermValueCount is never asked about a slot
  // outside the table.
  if (!ReadIntegerInRange(CommandWord(1), 0, kTermSlots - 1, &slot) || TermValueCount(static_cast<int>(slot)) == 0) {
    std::printf("ERROR.  %s is no evaluation term with a value.\n", CommandWord(1));
    std::fflush(stdout);
    return kCommandDone;
  }
  SetEvaluationTerm(static_cast<int>(slot));
  return kCommandDone;
}

int RunPersonalityCommand(SearchContext* ctx) {
  // Personality names may hold a directory.
  const int count = SplitIntoWords(input_line, command_words, " \t;=");
  if (count < 3) {
    if (IsCommandWord(1, "save") || IsCommandWord(1, "load"))
      PrintDirect("usage:  personality load|save <filename>\n");
    return kCommandDone;
  }
  const bool save = IsCommandWord(1, "save");
  if (!save && !IsCommandWord(1, "load")) return kCommandDone;
  // Uses the same delimiters as the split above, so that the length is judged on the same word 2.
  if (RefuseLongFileName("personality", 2, " \t;=")) return kCommandDone;
  if (save)
    SavePersonality(CommandWord(2));
  else
    LoadPersonality(ctx, CommandWord(2));
  return kCommandDone;
}

int RunScoreCommand(SearchContext* ctx) {
  BoardState* pos = &ctx->current_board;
  search_root_side = !wtm;
  // Scoring works at ply 1, so the state of the game position is copied there from ply 0 before
  // the tables are prepared and the parts are scored.
  ctx->ply_state[1] = ctx->ply_state[0];
  PrepareSearchTables(ctx, search_root_side);

  int total = ScorePosition(ctx, 1, wtm, -99999, 99999);
  // The total comes back from the side to move and is turned to White's view: -35 with Black to
  // move becomes 35. The parts below are subtracted from it without a change of sign, so they must
  // be in White's view too.
  if (!wtm) total = -total;
  const int material = ScoreMaterialAndTrades(pos);
  int development = 0;
  // Any castling status other than zero counts here, including a negative one.
  if (ctx->ply_state[1].black_castling) development += ScoreBlackDevelopment(ctx, 1);
  if (ctx->ply_state[1].white_castling) development += ScoreWhiteDevelopment(ctx, 1);
  int pawns = 0, passed = 0, races = 0;
  if (pos->w_pawn | pos->b_pawn) {
    pawns = ScorePawnStructure(ctx);
    passed = ScorePassers(ctx);
    races = ScorePawnRaces(ctx, wtm);
  }
  int king_safety = 0;
  // Both sides need more than 14 in piece material; with 14 or less on either side this part stays
  // 0.
  if (!(pos->white_pieces <= 14 || pos->black_pieces <= 14)) king_safety = ScoreKingShelter(ctx, 1);
  // Not scored separately but taken as the remainder, so the parts always add up to the total.
  // With a total of 40, development 10, pawns 5, king safety 8 and the rest 0, it is 17. Whatever
  // ScorePosition counts beyond the parts above also lands here.
  const int pieces = total - material - development - pawns - passed - races - king_safety;

  PrintForClass(kShowGeneral, "note: scores are for the white side\n");
  PrintForClass(kShowGeneral, "material evaluation.................%s\n", FormatScoreColumn(material, 1));
  PrintForClass(kShowGeneral, "development.........................%s\n", FormatScoreColumn(development, 1));
  PrintForClass(kShowGeneral, "pawn evaluation.....................%s\n", FormatScoreColumn(pawns, 1));
  PrintForClass(kShowGeneral, "passed pawn evaluation..............%s\n", FormatScoreColumn(passed, 1));
  PrintForClass(kShowGeneral, "passed pawn race evaluation.........%s\n", FormatScoreColumn(races, 1));
  PrintForClass(kShowGeneral, "king safety evaluation..............%s\n", FormatScoreColumn(king_safety, 1));
  PrintForClass(kShowGeneral, "interactive piece evaluation........%s\n", FormatScoreColumn(pieces, 1));
  PrintForClass(kShowGeneral, "total evaluation....................%s\n", FormatScoreColumn(total, 1));
  return kCommandDone;
}
