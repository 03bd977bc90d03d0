/*
 * Brings the engine from process start to its main loop. Directory settings come from the
 * environment, then the arguments are read in two passes around InitEngine: the first takes what
 * must be known before files open (paths, the time control, the "c" for continuing), the second
 * runs the rest as ordinary commands. Arguments, the continued game and the personality file all
 * travel through the shared input_line into ExecuteCommand. The rc file and the personality file
 * run last, before RunMainLoop takes over.
 */
#include "interface/startup.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "book/poslearn.h"
#include "core/attacks.h"
#include "core/bits.h"
#include "core/board.h"
#include "core/context.h"
#include "core/keys.h"
#include "core/masks.h"
#include "core/printer.h"
#include "core/version.h"
#include "interface/cmd_clock.h"
#include "interface/cmd_protocol.h"
#include "interface/cmd_settings.h"
#include "interface/commands.h"
#include "interface/game.h"
#include "interface/input.h"
#include "interface/mainloop.h"
#include "search/eval/terms.h"
#include "search/hash.h"
#include "search/timecontrol.h"

// Each directory setting is a buffer of kPathSize bytes with a usable default, which stays in
// force when the environment gives no value or one that is too long.
char perspath[kPathSize] = ".";
char logpath[kPathSize] = ".";
char tbpath[kPathSize] = "./TB";
char rc_directory[kPathSize] = ".";
int log_number = 1;

namespace {


std::string InDirectory(const char* directory, const char* name) { return std::string(directory) + "/" + name; }

// With logpath "." the call ("log", 7) gives "./log.007". Three digits are a minimum width, so
// number 1000 gives "log.1000".
std::string NumberedFile(const char* kind, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "%s.%03d", kind, number);
  return InDirectory(logpath, name);
}

// The test opens the file for reading, so a file that exists but may not be read counts as
// missing.
bool FileExists(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// Starts a new position.lrn with its first line; false when it cannot be written.
bool WriteFirstLessonLine(FILE* file) {
  // The flush is part of the test: fputs may only fill the buffer, and a full disk then shows
  // first when the buffer is written out.
  return std::fputs("position\n", file) != EOF && std::fflush(file) == 0 && std::ferror(file) == 0;
}

// The learning bits fail separately: 1 and 4 depend on book.lrn, 2 on the two position files. With
// flags 7, a failed book.lrn leaves 2 and the position part still runs; a failed position file
// leaves 5.
void OpenLearningFiles() {
  std::string lrn = InDirectory(bookpath, "book.lrn");
  book_lrn_text_file = std::fopen(lrn.c_str(), "ab");
  if (book_lrn_text_file == nullptr) {
    PrintForClass(kShowGeneral, "unable to open book learning file [%s/book.lrn].\n", bookpath);
    PrintForClass(kShowGeneral, "learning disabled.\n");
    learning_flags &= ~(1 | 4);
  }
  if (!(learning_flags & 2)) return;
  std::string bin = InDirectory(bookpath, "position.bin");
  // "rb+" keeps the contents of an existing file. "wb+" would empty it, so it is used below only
  // when this open failed or found nothing in the file.
  position_bin_file = std::fopen(bin.c_str(), "rb+");
  if (position_bin_file != nullptr) {
    std::fseek(position_bin_file, 0, SEEK_END);
    if (std::ftell(position_bin_file) <= 0) {
      std::fclose(position_bin_file);
      position_bin_file = nullptr;
    }
  }
  if (position_bin_file == nullptr) {
    position_bin_file = std::fopen(bin.c_str(), "wb+");
    // A file without its header (a full disk) would be refused at every start.
    if (position_bin_file != nullptr && !WriteEmptyLessonHeader(position_bin_file)) {
      std::fclose(position_bin_file);
      position_bin_file = nullptr;
      std::remove(bin.c_str());
    }
    if (position_bin_file == nullptr) {
      PrintForClass(kShowGeneral, "unable to open position learning file [%s/position.bin].\n", bookpath);
      PrintForClass(kShowGeneral, "learning disabled.\n");
      learning_flags &= ~2;
      return;
    }
  }
  LearnedPositionHeader header;
  if (!ReadLessonHeader(&header)) return;  // reported: position learning is off
  std::string text = InDirectory(bookpath, "position.lrn");
  // Must be asked before the "ab" open, which creates a missing file. On failure only a file
  // created here is removed; one that was already there stays.
  bool existed = FileExists(text);
  position_lrn_text_file = std::fopen(text.c_str(), "ab");
  // An empty file (its first line could not be written before) begins as a new one.
  if (position_lrn_text_file != nullptr && std::fseek(position_lrn_text_file, 0, SEEK_END) == 0 &&
      std::ftell(position_lrn_text_file) == 0 && !WriteFirstLessonLine(position_lrn_text_file)) {
    std::fclose(position_lrn_text_file);
    position_lrn_text_file = nullptr;
    if (!existed) std::remove(text.c_str());
  }
  if (position_lrn_text_file == nullptr) {
    PrintForClass(kShowGeneral, "unable to open position learning file [%s/position.lrn].\n", bookpath);
    PrintForClass(kShowGeneral, "learning disabled.\n");
    learning_flags &= ~2;
  }
}

// The numbered pair of this run: with "c" the last pair is reopened, else a new pair
// takes the first number free for both files.
void OpenLogFiles(int continue_game) {
  if (continue_game) {
    // If the first free number is 4, the last pair is 3. If it is 1, last is 0, neither file is
    // opened and a new pair is started.
    int last = FindFreeLogNumber(1) - 1;
    FILE* log = last >= 1 ? std::fopen(NumberedFile("log", last).c_str(), "rb+") : nullptr;
    FILE* game = last >= 1 ? std::fopen(NumberedFile("game", last).c_str(), "rb+") : nullptr;
    if (log != nullptr && game != nullptr) {
      std::fseek(log, 0, SEEK_END);  // the continued log grows at its end
      AdoptNumberedGameFiles(log, game, last);
      std::snprintf(input_line, sizeof input_line, "read %s", NumberedFile("game", last).c_str());
      ExecuteCommand(search_context);
      return;
    }
    // Reached with at most one of the two files open: half a pair is not continued, and its handle
    // is closed before a new pair is opened.
    if (log != nullptr) std::fclose(log);
    if (game != nullptr) std::fclose(game);
    PrintForClass(kShowGeneral, "\nsorry.  nothing to continue.\n\n");
  }
  OpenNumberedGameFiles(1);
}

// Runs one command-line argument as a command.
void RunArgument(const char* argument) {
  std::snprintf(input_line, sizeof input_line, "%s", argument);
  if (ExecuteCommand(search_context) == kNotACommand) {
    std::printf("ERROR \"%s\" is unknown command-line option\n", argument);
    std::fflush(stdout);
  }
}

// A missing rc file is passed over.
void RunRcFile() {
  std::string path = InDirectory(rc_directory, "tavrok.rc");
  RunCommandFile(search_context, path.c_str(), "ERROR \"%s\" is unknown rc-file option\n");
}

}  // namespace

// Refuses a text that is too long instead of cutting it, since a cut path would name another
// directory; the old setting then stays. `setting` must point to kPathSize bytes, as the size
// cannot be checked here.
bool SetPathSetting(char* setting, const char* text) {
  if (std::strlen(text) >= kPathSize) return false;
  std::snprintf(setting, kPathSize, "%s", text);
  return true;
}

// Needs search_context allocated and the directory settings final, because the book, learning and
// log files are opened here.
void InitEngine(int continue_game) {
  BuildBitScanTables();
  BuildSquareMasks();
  BuildZobristKeys();
  BuildAttackTables();
  BuildPawnStructureMasks();
  BuildPawnRaceMasks();
  SetUpStartPosition(&search_context->ply_state[0]);
  search_context->list_marks[1] = search_context->move_pool;
  search_context->list_marks[2] = search_context->move_pool;
  OpenBookFiles(kShowGeneral);
  OpenLearningFiles();
  OpenLogFiles(continue_game);
  AllocateHashTables();
  MirrorSquareTables();
}

int Main(int argc, char** argv) {
  const std::pair<const char*, char*> directories[] = {{"TAVROK_BOOK_PATH", bookpath},
                                                        {"TAVROK_LOG_PATH", logpath},
                                                        {"TAVROK_TB_PATH", tbpath},
                                                        {"TAVROK_RC_PATH", rc_directory}};
  for (const auto& [name, setting] : directories) {
    const char* value = std::getenv(name);
    if (value != nullptr && !SetPathSetting(setting, value))
      PrintForClass(kShowAlways, "ERROR -- %s holds more than %d characters; %s stays %s\n", name, kPathSize - 1,
                    name, setting);
  }
  // "feature done=0" asks xboard to wait for the engine's features beyond its usual timeout, so it
  // goes out before the slow set-up. The "xboard" argument itself is not marked handled and still
  // runs as a command in the second pass.
  if (std::getenv("TAVROK_XBOARD") != nullptr || (argc > 1 && std::strcmp(argv[1], "xboard") == 0))
    PrintForClass(kShowAlways, "feature done=0\n");
  AllocateSearchContext();
  command_input = stdin;
  AllocateCommandWords();

  std::vector<bool> handled(argc, false);
  int continue_game = 0;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "c") == 0) {
      continue_game = 1;
      handled[i] = true;
    } else if (std::isdigit(static_cast<unsigned char>(argv[i][0])) && i + 1 < argc) {
      // Both are marked before they are checked, so a bad pair is reported once and not run again
      // as two unknown commands. A number that is the last argument has no partner and is left to
      // the second pass.
      handled[i] = handled[i + 1] = true;
      long moves = 0, minutes = 0;
      if (!ReadIntegerInRange(argv[i], 0, kMaxMoveNumber, &moves) ||
          !ReadIntegerInRange(argv[i + 1], 0, kMaxClockTime / 6000, &minutes)) {
        std::printf("ERROR \"%s %s\" is not a valid time control\n", argv[i], argv[i + 1]);
        std::fflush(stdout);
        i++;
        continue;
      }
      control_moves = secondary_moves = static_cast<int>(moves);
      time_increment = 0;
      // Clock times are in hundredths of a second, 6000 to the minute: "40 5" means 40 moves in
      // 30000. The range check on the minutes keeps this product within kMaxClockTime.
      control_time = engine_time_left = secondary_time = static_cast<int>(minutes) * 6000;
      // Both clocks and the move count start from the new control, else the engine
      // counts itself behind on time or meets the control at the wrong move; 0 moves
      // is sudden death, counted as 1000 moves.
      opponent_time_left = engine_time_left;
      if (control_moves <= 0) {
        time_control_kind = 1;
        control_moves = secondary_moves = 1000;
      }
      // Set after the sudden-death case, so that "0 10" counts down from 1000 and not from 0.
      moves_to_control = control_moves;
      i++;
    } else if (std::strstr(argv[i], "path") != nullptr) {
      // Any argument containing "path" runs now, since InitEngine opens files in these
      // directories.
      RunArgument(argv[i]);
      KeepGamePosition(search_context);
      handled[i] = true;
    }
  }
  InitEngine(continue_game);
  for (int i = 1; i < argc; i++)
    if (!handled[i]) RunArgument(argv[i]);
  KeepGamePosition(search_context);
  game_has_moves = 0;
  RunRcFile();
  PrintForClass(kShowGeneral, "\nTavrok v%s\n\n", kVersionString);
  if (ics_mode) {
    std::printf("*whisper Hello from Tavrok v%s!\n", kVersionString);
    std::fflush(stdout);
  }
  BeginNextGame(1);
  // Looked for in the current directory, not in rc_directory.
  if (FileExists("tavrok.vtx")) {
    PrintForClass(kShowAlways, "using default personality file \"tavrok.vtx\"\n");
    std::snprintf(input_line, sizeof input_line, "personality load tavrok.vtx");
    ExecuteCommand(search_context);
  }
  RunMainLoop(search_context);
}
