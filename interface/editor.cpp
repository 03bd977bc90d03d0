#include "interface/editor.h"

#include <cstdio>
#include <cstring>

#include "core/board.h"
#include "core/diagram.h"
#include "core/fen.h"
#include "core/game_state.h"
#include "core/printer.h"
#include "core/settings.h"
#include "core/words.h"
#include "interface/cmd_game.h"
#include "interface/commands.h"
#include "interface/input.h"

namespace {

// A man's letter by its piece code: index / 2 ("*" stands at code 4, which no man has).
constexpr char kManLetters[] = "xXPpNnKk**BbRrQq";

// The position as it stood when the editor began, for giving way to it.
struct EditorEntry {
  BoardState board;
  PlyState root;
  int32_t keys_top;
  uint64_t keys[kSeenKeysSize];
};

void SaveEntry(const SearchContext* ctx, EditorEntry* entry) {
  entry->board = ctx->current_board;
  entry->root = ctx->ply_state[0];
  entry->keys_top = ctx->seen_keys_top;
  std::memcpy(entry->keys, ctx->seen_keys, sizeof entry->keys);
}

void RestoreEntry(SearchContext* ctx, const EditorEntry& entry) {
  ctx->current_board = entry.board;
  ctx->ply_state[0] = entry.root;
  ctx->seen_keys_top = entry.keys_top;
  std::memcpy(ctx->seen_keys, entry.keys, sizeof entry.keys);
}

// The square of a file letter and a rank digit, or -1.
int ParseSquare(const char* text) {
  if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return -1;
  return SquareAt(text[1] - '1', text[0] - 'a');
}

// Puts the man `code` (0 empties) of `side` on the square after the letter of `word`.
void PlaceMan(int8_t board[64], int code, int side, const char* word, const char* square_text) {
  int square = ParseSquare(square_text);
  if (square < 0) {
    std::printf("unrecognized square %s\n", word);
    std::fflush(stdout);
    return;
  }
  board[square] = static_cast<int8_t>(side ? code : -code);
}

// All 32 squares of ranks 1, 2, 7 and 8 hold a man.
bool AreHomeRanksFull(const int8_t board[64]) {
  for (int rank : {0, 1, 6, 7})
    for (int file = 0; file < 8; file++)
      if (!board[SquareAt(rank, file)]) return false;
  return true;
}

bool HasStandardBackRanks(const int8_t board[64]) {
  static constexpr int8_t kBackRank[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};
  for (int file = 0; file < 8; file++)
    if (board[SquareAt(0, file)] != kBackRank[file] || board[SquareAt(7, file)] != -kBackRank[file])
      return false;
  return true;
}

// Rights from where the kings and rooks stand; none for a full set-up whose back ranks
// are not the usual array (the men have moved).
void DeriveCastlingRights(const int8_t board[64], PlyState* root) {
  root->white_castling = root->black_castling = 0;
  root->ep_square = 0;
  if (AreHomeRanksFull(board) && !HasStandardBackRanks(board)) return;
  if (board[E1] == kKing) {
    if (board[A1] == kRook) root->white_castling |= 2;
    if (board[H1] == kRook) root->white_castling |= 1;
  }
  if (board[E8] == -kKing) {
    if (board[A8] == -kRook) root->black_castling |= 2;
    if (board[H8] == -kRook) root->black_castling |= 1;
  }
}

// Derives and rebuilds the edited position; when the FEN reader would take it with the
// game's side to move, resets the game counters and answers null, else its reason.
const char* FinishEditedPosition(SearchContext* ctx) {
  PlyState& root = ctx->ply_state[0];
  DeriveCastlingRights(ctx->current_board.board, &root);
  RebuildBoardState(&root);
  if (const char* fault = FindPositionFault(wtm)) return fault;
  if (log_stream) PrintBoardDiagram(log_stream, ctx->current_board);
  game_move_number = 1;
  ctx->seen_keys_top = 0;
  ctx->seen_keys[0] = ctx->current_board.hash_key;
  root.reversible_plies = 0;
  moves_since_book = 0;
  lazy_margin = 200;
  positional_margin = 300;
  return nullptr;
}

// Handles one editor word other than "end" and "."; `side` is the colour being placed.
void RunEditorWord(SearchContext* ctx, const char* word, int* side) {
  int8_t* board = ctx->current_board.board;
  size_t length = std::strlen(word);
  const char* letter = length == 3 && word[0] != '*' ? std::strchr(kManLetters, word[0]) : nullptr;
  if (std::strcmp(word, "white") == 0) {
    *side = 1;
  } else if (std::strcmp(word, "black") == 0) {
    *side = 0;
  } else if (std::strcmp(word, "#") == 0) {
    std::memset(board, 0, 64);
  } else if (std::strcmp(word, "c") == 0) {
    *side = !*side;
  } else if (std::strcmp(word, "d") == 0) {
    PrintBoardDiagram(stdout, ctx->current_board);
  } else if (length == 3) {
    if (letter) PlaceMan(board, static_cast<int>(letter - kManLetters) / 2, *side, word, word + 1);
  } else if (length == 2) {
    PlaceMan(board, kPawn, *side, word, word);
  } else {
    std::printf("unrecognized piece %s\n", word);
    std::fflush(stdout);
  }
}

}  // namespace

bool RunPositionEditor() {
  SearchContext* ctx = search_context;
  EditorEntry entry;
  SaveEntry(ctx, &entry);
  int side = 1;
  bool refused = false;  // the last word was an "end" whose position was refused
  for (;;) {
    if (command_input == stdin && !xboard_mode) {
      std::printf("edit(%s): ", side ? "white" : "black");
      std::fflush(stdout);
    }
    char line[kInputLineSize];
    bool ended = ReadInputLine(1, line) < 0;
    SplitIntoWords(line, command_words, " \t;");
    const char* word = command_words[0];
    if (!ended && word[0] == '\0') continue;
    if (!ended && xboard_mode) PrintForClass(kShowGeneral, "edit.command:%s\n", word);
    if (ended || std::strcmp(word, "end") == 0 || std::strcmp(word, ".") == 0) {
      if (refused) {
        // A second "end" right after the refusal: the user gives the edit up.
        RestoreEntry(ctx, entry);
        PrintDirect("the position from before \"edit\" is kept.\n");
        return false;
      }
      const char* fault = FinishEditedPosition(ctx);
      if (fault == nullptr) return true;
      PrintDirect(fault);
      // A front end takes "." as the end of editing: it keeps the game it had, and is told.
      if (ended || xboard_mode) {
        if (xboard_mode) PrintForClass(kShowAlways, "tellusererror Illegal position\n");
        RestoreEntry(ctx, entry);
        return false;
      }
      refused = true;
      continue;
    }
    refused = false;
    RunEditorWord(ctx, word, &side);
  }
}

int RunEditCommand(SearchContext* ctx) {
  if (!RunPositionEditor()) return kCommandDone;
  game_is_over = 0;
  ClearKeptLine();
  // The edited position becomes the game's first, with the record restarted there (move
  // 1; White's pass first when Black is to move).
  RunCommandLine(ctx, "savepos *");
  return kCommandDone;
}
