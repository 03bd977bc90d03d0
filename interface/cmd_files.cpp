#include "interface/cmd_files.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/board.h"
#include "core/clock.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "interface/game.h"
#include "interface/input.h"

namespace {

constexpr int kPerfRepetitions = 4000000;

void PrintRate(const char* label, int64_t count, double seconds) {
  std::printf("%s %" PRId64 " moves, time=%.2f seconds\n", label, count, seconds);
  // A phase shorter than the clock's resolution counts as one millisecond.
  double divisor = seconds > 0 ? seconds : 0.001;
  std::printf("%s %" PRId64 " moves per second\n", label, static_cast<int64_t>(count / divisor));
  std::fflush(stdout);
}

}  // namespace

std::string FormatPositionText(const SearchContext* ctx) {
  std::string text;
  const int8_t* board = ctx->current_board.board;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      int code = board[SquareAt(rank, file)];
      if (code == 0) {
        empty++;
        continue;
      }
      if (empty) text += static_cast<char>('0' + empty);
      empty = 0;
      text += kPieceLetters[code > 0 ? code * 2 : -code * 2 + 1];
    }
    if (empty) text += static_cast<char>('0' + empty);
    if (rank > 0) text += '/';
  }
  text += wtm ? " w " : " b ";
  const PlyState& state = ctx->ply_state[0];
  size_t before = text.size();
  if (HasCastlingRights(state.white_castling)) {
    if (state.white_castling & 1) text += 'K';
    if (state.white_castling & 2) text += 'Q';
  }
  if (HasCastlingRights(state.black_castling)) {
    if (state.black_castling & 1) text += 'k';
    if (state.black_castling & 2) text += 'q';
  }
  if (state.ep_square != 0) {
    if (text.size() == before) text += '-';
    text += ' ';
    text += static_cast<char>('a' + FileOf(state.ep_square));
    text += static_cast<char>('1' + RankOf(state.ep_square));
  }
  return text;
}

int RunInputCommand(SearchContext*) {
  // File names may hold ';' and '/'.
  int count = SplitIntoWords(input_line, command_words, " \t=");
  if (count < 2) {
    std::printf("usage:  input <filename>\n");
    std::fflush(stdout);
    return 1;
  }
  // The file's lines are read by the main loop as if typed; nested too deeply it is reported.
  if (OpenCommandFile(command_words[1]) == kCommandFileUnreadable) {
    std::printf("file does not exist.\n");
    std::fflush(stdout);
  }
  return 1;
}

int RunSaveposCommand(SearchContext* ctx) {
  // File names may hold '/'.
  int count = SplitIntoWords(input_line, command_words, " \t=");
  std::string position = FormatPositionText(ctx);
  if (count >= 2 && IsCommandWord(1, "*")) {
    std::snprintf(start_fen, sizeof start_fen, "%s", position.c_str());
    return 1;
  }
  std::string line = "setboard " + position + "\n";
  if (count < 2) {
    std::fputs(line.c_str(), stdout);
  } else {
    if (RefuseWritingEngineFile(command_words[1])) return 1;
    FILE* file = std::fopen(command_words[1], "wb");
    if (file == nullptr) {
      std::printf("unable to open %s for write.\n", command_words[1]);
      std::fflush(stdout);
      return 1;
    }
    std::fputs(line.c_str(), file);
    std::fputs("exit\n", file);
    std::fclose(file);
  }
  std::printf("FEN save complete.\n");
  std::fflush(stdout);
  return 1;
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
