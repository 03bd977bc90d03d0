/*
 * Turns engine data into console text: value tables, sizes, colour escapes and two kinds of move
 * line. Both move lines are built by making moves in the caller's search context and must leave
 * its position as it was: FormatVariationText retracts its moves in reverse order, while
 * PrintTablebaseLine restores saved copies. The tablebase line grows one move at a time, with
 * ChooseTbLineMove probing the successors and PrintInPieces cutting the finished text.
 * FormatMemorySize and FormatVariationText return static storage, so a result must be used or
 * copied before the same function runs again.
 */
#include "interface/display.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/notation.h"
#include "core/printer.h"
#include "interface/cmd_settings.h"
#include "interface/cmd_tables.h"
#include "interface/game.h"
#include "interface/poll.h"
#include "search/iterate.h"
#include "tablebase/probe.h"

void PrintTermTable(const int* values, int count) {
  if (count == 0) return;
  // Only the sign matters here: 64 values are read whatever the magnitude, with a1 at index 0 and
  // the eighth rank printed first.
  if (count < 0) {
    for (int rank = 7; rank >= 0; rank--) {
      std::printf("    ");
      for (int file = 0; file < 8; file++) std::printf("%3d ", values[rank * 8 + file]);
      std::printf(" | %d\n", rank + 1);
    }
    std::printf("    ---------------------------------\n");
    std::printf("      a   b   c   d   e   f   g   h\n");
    std::fflush(stdout);
    return;
  }
  // Multiples of ten win, so 80 values give rows of 10; 24 give rows of 8, 64 give rows of 16, and
  // 7 stay on one short row that the last test ends.
  int row = count % 10 == 0 ? 10 : count % 8 == 0 ? 8 : 16;
  if (row == 8 && count % 16 == 0) row = 16;
  std::printf("    ");
  for (int i = 0; i < count; i++) {
    std::printf("%3d ", values[i]);
    if ((i + 1) % row == 0) {
      std::printf("\n");
      if (i + 1 < count) std::printf("    ");
    }
  }
  if (count % row != 0) std::printf("\n");
  std::fflush(stdout);
}

const char* FormatMemorySize(uint64_t size, int by_1024) {
  static char text[32];
  uint64_t mega = by_1024 ? 1048576 : 1000000;
  uint64_t kilo = by_1024 ? 1024 : 1000;
  // M is used only for exact multiples, so no digits are lost there: with units of 1024, 1048576
  // gives 1M but 1572864 gives 1536K. K rounds down, so 1999 in units of 1000 gives 1K.
  if (size >= mega && size % mega == 0)
    std::snprintf(text, sizeof text, "%4lluM", static_cast<unsigned long long>(size / mega));
  else if (size < kilo)
    std::snprintf(text, sizeof text, "%5llu", static_cast<unsigned long long>(size));
  else
    std::snprintf(text, sizeof text, "%4lluK", static_cast<unsigned long long>(size / kilo));
  return text;
}

namespace {
void SwitchColour(const char* escape) {
  if (!console_colours_enabled || !IsStandardOutputTerminal()) return;
  std::fputs(escape, stdout);
  std::fflush(stdout);
}
}  // namespace

const char* SetHighlightTextColour() {
  SwitchColour("\033[30;107m");  // black on bright white
  return "";
}

const char* SetNormalTextColour() {
  SwitchColour("\033[0;37;40m");  // light grey on black
  return "";
}

const char* FormatVariationText(SearchContext* ctx, int side, VariationLine line) {
  static std::string text;
  text.clear();
  bool numbers = (display_class_mask & kShowMoveNumbers) != 0;
  int move_number = game_move_number;
  char piece[64];
  if (numbers) {
    std::snprintf(piece, sizeof piece, " %d.", move_number);
    text += piece;
    if (!side) text += " ...";
  }
  // A pathl of 0 skips both loops and leaves only the move number, if numbers are on.
  int last = line.pathl < kMaxPly ? line.pathl : kMaxPly;
  int mover = side;
  ctx->ply_state[1] = ctx->ply_state[0];  // the line starts from the game position
  for (int p = 1; p <= last; p++) {
    if (numbers && p > 1 && mover) {
      std::snprintf(piece, sizeof piece, " %d.", move_number);
      text += piece;
    }
    text += ' ';
    // The text must be made before the move is applied, because it describes a move from the
    // position at ply p.
    text += FormatMoveText(ctx, line.moves[p], p, mover);
    ApplyMove(ctx, p, line.moves[p], mover);
    mover = !mover;
    // The number rises once Black has moved. Starting with Black at move 12, the text opens with
    // "12. ..." and White's reply is headed "13.".
    if (mover) move_number++;
  }
  for (int p = last; p >= 1; p--) {
    // After the forward loop mover is the side due to play next, so it is flipped before each
    // retraction to name the side that made move p.
    mover = !mover;
    RetractMove(ctx, p, line.moves[p], mover);
  }
  return text.c_str();
}

namespace {

// The best move by the tables from the position at ply 1, as the line printer picks it.
struct TbLineChoice {
  PackedMove move = 0;
  int value = -32769;   // below every score
  bool valued = false;  // some legal move got a value
  bool unique = false;  // no other move reached the best value after it
  int legal_moves = 0;
};

// The generated moves may leave the mover's own king attacked, so each is made at ply 1 and tested
// before it counts. Legal moves without a table value still add to legal_moves, but cannot be
// chosen.
TbLineChoice ChooseTbLineMove(SearchContext* ctx, int mover) {
  const BoardState& b = ctx->current_board;
  PackedMove moves[256];
  PackedMove* end = ListCaptureMoves(ctx, 1, mover, moves);
  end = ListQuietMoves(ctx, 1, mover, end);
  TbLineChoice choice;
  for (const PackedMove* m = moves; m < end; m++) {
    ApplyMove(ctx, 1, *m, mover);
    if (!IsSquareUnderAttack(&b, mover ? b.white_king : b.black_king, mover ^ 1)) {
      choice.legal_moves++;
      int value = side_draw_score[mover];
      int reply = 0;
      // With two men left there are only the kings, so the mover's draw score stands without a
      // probe.
      bool valued = b.TotalPieces == 2;
      // The probe answers for the opponent, who is to move at ply 2; a reply of -500 is worth 500
      // to the mover.
      if (!valued && ProbeTbScore(ctx, 2, mover ^ 1, &reply)) valued = true, value = -reply;
      if (valued && value > choice.value) {
        choice.value = value;
        choice.move = *m;
        // A strictly better value makes the move unique again: values 10, 10, 30 set the flag to
        // true, false, then true. On a tie the earlier move is kept.
        choice.valued = choice.unique = true;
      } else if (valued && value == choice.value) {
        choice.unique = false;
      }
    }
    RetractMove(ctx, 1, *m, mover);
  }
  return choice;
}

// Prints a long line in pieces, each cut at the first blank among positions 64 to 79.
void PrintInPieces(std::string text) {
  while (text.size() > 72) {
    const size_t blank = text.find(' ', 64);
    // A blank at 70 ends the piece after 70 characters, and the next piece starts at 71. A text of
    // 73 to 80 characters with no blank from 64 on goes out whole.
    const size_t cut = blank != std::string::npos && blank < 80 ? blank : 80;
    PrintDirect((text.substr(0, cut) + "\n").c_str());
    text = cut + 1 < text.size() ? text.substr(cut + 1) : "";
  }
  if (!text.empty()) PrintDirect((text + "\n").c_str());
}

}  // namespace

void PrintTablebaseLine(SearchContext* ctx, int side) {
  if (!tablebases_initialised) return;
  ctx->ply_state[1] = ctx->ply_state[0];
  const PlyState& root = ctx->ply_state[1];
  if (HasCastlingRights(root.white_castling) || HasCastlingRights(root.black_castling)) return;
  int score = 0;
  // The score itself is not used; the probe only checks that the tables cover the starting
  // position.
  if (!ProbeTbScore(ctx, 1, side, &score)) return;

  // Every move is played at ply 1 and its successor state moved down, so a line of any
  // length stays within the context's plies; the position is restored from copies.
  const BoardState board = ctx->current_board;
  const PlyState states[2] = {ctx->ply_state[1], ctx->ply_state[2]};
  const uint64_t keys[2] = {ctx->ply_key_stack[1], ctx->ply_pawn_key_stack[1]};
  const bool numbers = (display_class_mask & kShowMoveNumbers) != 0;
  int move_number = game_move_number;
  char piece[32];
  std::string text;
  if (numbers) {
    std::snprintf(piece, sizeof piece, "%d.", move_number);
    text = piece;
    if (!side) text += " ...";
  }
  std::vector<uint64_t> seen;
  int mover = side;
  int moves_added = 0;
  for (int ply = 0; ply < 1023; ply++) {
    // Stored before the move, so seen[ply] is the position in which this ply's move was chosen.
    seen.push_back(ctx->current_board.hash_key);
    const TbLineChoice choice = ChooseTbLineMove(ctx, mover);
    if (!choice.valued) break;
    if (numbers && mover && ply > 0) {
      std::snprintf(piece, sizeof piece, " %d.", move_number);
      text += piece;
    }
    text += ' ';
    text += FormatMoveText(ctx, choice.move, 1, mover);
    if (text.find('#') == std::string::npos && choice.legal_moves > 1 && choice.unique) text += '!';
    moves_added++;
    ApplyMove(ctx, 1, choice.move, mover);
    // ApplyMove leaves the successor's state at ply 2; moving it down lets the next move be made
    // at ply 1 again.
    ctx->ply_state[1] = ctx->ply_state[2];
    mover ^= 1;
    if (mover) move_number++;
    bool repeated = false;
    // Steps of two compare only positions with the same side to move.
    for (int earlier = ply - 2; earlier >= 0 && !repeated; earlier -= 2)
      repeated = seen[earlier] == seen[ply];
    if (repeated || text.find('#') != std::string::npos) break;
  }
  ctx->current_board = board;
  ctx->ply_state[1] = states[0];
  ctx->ply_state[2] = states[1];
  ctx->ply_key_stack[1] = keys[0];
  ctx->ply_pawn_key_stack[1] = keys[1];
  if (moves_added) PrintInPieces(text);
}
