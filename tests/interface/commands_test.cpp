/*
 * Drives the command table with typed lines and checks which row a word selects and what running
 * the line returns. One helper stops after the lookup, so abbreviations can be tested without
 * running anything; the other tests run whole lines. Global flags for searching, pondering and
 * front-end modes decide whether a command is done, refused or ends the search, and ScopedValue
 * puts them back when its scope ends.
 */
#include "interface/commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "interface/cmd_eval.h"
#include "interface/cmd_protocol.h"
#include "interface/cmd_tables.h"
#include "interface/input.h"
#include "search/status.h"
#include "support/command_line.h"
#include "support/scoped_value.h"
#include "support/test_support.h"

namespace {

// The table word a line selects, or "" for none.
std::string Selected(const std::string& line) {
  std::snprintf(input_line, sizeof input_line, "%s", line.c_str());
  // A position has seven slashes between its eight ranks. With that many in the line the slash
  // stops being a separator, so the board stays one word and can be recognised as a position.
  SplitIntoWords(input_line, command_words, CountCharOccurrences(input_line, '/') >= 7 ? " \t;=" : " \t;=/");
  const char* word = LookUpCommandWord();
  return word ? word : "";
}

}  // namespace

TEST(CommandTable, AbbreviationsReachTheFirstWordInTableOrder) {
  EnsureEngineInitialised();
  // An abbreviation goes to the first row that accepts it, so "whi" gives whisper, while "whit" no
  // longer fits that and gives white. Some rows ask for more letters: "ed" selects nothing but
  // "edi" selects edit. Moving a row in the table can change these results.
  const struct {
    const char* typed;
    const char* selected;
  } cases[] = {
      {"a", "accepted"},    {"d", "display"},   {"r", "random"},      {"re", "reset"},
      {"rea", "read"},      {"s", "savegame"},  {"e", "easy"},        {"ex", "exit"},
      {"ed", ""},           {"edi", "edit"},    {"white", "white"},   {"whit", "white"},
      {"w", "whisper"},     {"whi", "whisper"}, {"black", "black"},   {"bla", ""},
      {"bookw", "bookw"},   {"book", "book"},   {"boo", "bookpath"},  {"per", "perspath"}, {"perf", "perf"},
      {"perft", "perft"},   {"st", "st"},       {"sto", "store"},     {"t", "title"},
      {"tim", "time"},      {"hash", "hash"},   {"hashp", "hashp"},   {"q", "quit"},
      {"en", "end"},        {"extension", "extensions"},              {"e4", ""},
      {"Nf3", ""},          {"x create", "create"},                   {"book create", "book"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", "(position)"},
      {"4k/5ppp/////PPP/3K/ w", "(position)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Selected(c.typed), c.selected) << c.typed;
}

TEST(CommandTable, EveryRowHasAHandler) { EXPECT_TRUE(EveryCommandRowHasAHandler()); }

TEST(CommandTable, EmptyLinesAndCommentsAreDoneAndUnknownWordsAreNotCommands) {
  EnsureEngineInitialised();
  for (const char* line : {"", "   \t ", "# a comment", "#display"}) EXPECT_EQ(RunLine(line), kCommandDone) << line;
  EXPECT_EQ(RunLine("zzz"), kNotACommand);
  EXPECT_EQ(RunLine("ed"), kNotACommand);
}

TEST(CommandTable, BusyEngineRefusesOrAbortsByRow) {
  EnsureEngineInitialised();
  {
    // The flag alone makes the engine look busy; no search runs. It falls back at the closing
    // brace, before the pondering checks below.
    ScopedValue searching(searching_own_move, 1);
    EXPECT_EQ(RunLine("hash 16"), kCommandRefused);
    EXPECT_EQ(RunLine("perft 3"), kCommandRefused);
    EXPECT_EQ(RunLine("time 100"), kCommandRefused);
    // "tt" reads its own lines from the input; "level" with adaptive sizing resizes the tables.
    EXPECT_EQ(RunLine("tt"), kCommandRefused);
    {
      // The same command is tested with adaptive sizing on because that is what makes it touch the
      // tables.
      ScopedValue adaptive(adaptive_nps, 50000);
      EXPECT_EQ(RunLine("level 40 5 0"), kCommandRefused);
    }
    // Table registration and the tablebase line need an idle engine; the cache does not.
    EXPECT_EQ(RunLine("egtb"), kCommandRefused);
    EXPECT_EQ(RunLine("tbpath ."), kCommandRefused);
    EXPECT_EQ(RunLine("cache 64K"), kCommandDone);
    // A new position waits for the end of the search, also through "wild".
    EXPECT_EQ(RunLine("setboard 4k3/8/8/8/8/8/8/4K3 w"), kCommandRefused);
    EXPECT_EQ(RunLine("wild 7"), kCommandRefused);
    // These two do not wait for the search; the result tells the caller to end it.
    EXPECT_EQ(RunLine("new"), kAbortSearch);
    EXPECT_EQ(RunLine("force"), kAbortSearch);
  }
  ScopedValue pondering(ponder_search_active, 1);
  EXPECT_EQ(RunLine("store 1"), kCommandRefused);
  EXPECT_EQ(RunLine("noise 100000"), kCommandDone);
}

TEST(CommandTable, ShellEscapeRunsOnlyOutsideFrontEndModes) {
  EnsureEngineInitialised();
  std::string dir = MakeTempDir();
  // The return value is kCommandDone whether or not the shell ran, so the file that touch would
  // create is the real evidence.
  std::string marker = dir + "/ran";
  ScopedValue keep_xboard(xboard_mode, 1);
  ScopedValue keep_ics(ics_mode);
  ScopedValue keep_loading(personality_loading);
  EXPECT_EQ(RunLine("!touch " + marker), kCommandDone);
  EXPECT_NE(access(marker.c_str(), F_OK), 0);
  // One flag is set at a time, which shows that each of the three blocks the escape by itself. The
  // last run, with all three at 0, proves that the command does create the file.
  xboard_mode = 0;
  ics_mode = 1;
  EXPECT_EQ(RunLine("!touch " + marker), kCommandDone);
  EXPECT_NE(access(marker.c_str(), F_OK), 0);
  ics_mode = 0;
  personality_loading = 1;
  EXPECT_EQ(RunLine("!touch " + marker), kCommandDone);
  EXPECT_NE(access(marker.c_str(), F_OK), 0);
  personality_loading = 0;
  EXPECT_EQ(RunLine("!touch " + marker), kCommandDone);
  EXPECT_EQ(access(marker.c_str(), F_OK), 0);
}
