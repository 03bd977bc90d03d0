// Test helpers: set positions up directly from FEN text (placement, side, castling,
// en-passant target) without the program's FEN reader, or through the reader itself.
#pragma once

#include <cstring>

#include "core/board.h"
#include "core/context.h"
#include "core/fen.h"
#include "core/words.h"
#include "support/test_support.h"

inline void PlacePieces(const char* placement) {
  EnsureEngineInitialised();
  SearchContext* ctx = search_context;
  std::memset(ctx->current_board.board, 0, sizeof ctx->current_board.board);
  int rank = 7, file = 0;
  for (const char* p = placement; *p && *p != ' '; p++) {
    if (*p == '/') {
      rank--;
      file = 0;
    } else if (*p >= '1' && *p <= '8') {
      file += *p - '0';
    } else {
      const char* letters = "  PpNnKk  BbRrQq";
      int index = static_cast<int>(std::strchr(letters, *p) - letters);
      int code = index / 2;
      ctx->current_board.board[SquareAt(rank, file++)] = static_cast<int8_t>(index & 1 ? -code : code);
    }
  }
  PlyState& state = ctx->ply_state[0];
  state = PlyState{};
  RebuildBoardState(&state);
}

// Sets up a whole FEN record (placement, side, castling, en-passant target) at ply 0
// without the program's FEN reader, copies ply 0 to ply 1, and answers the side to move.
inline int SetTestPosition(const char* fen) {
  PlacePieces(fen);
  SearchContext* ctx = search_context;
  const char* p = std::strchr(fen, ' ');
  int side = 1;
  PlyState& state = ctx->ply_state[0];
  if (p) {
    side = p[1] != 'b';
    p = std::strchr(p + 1, ' ');
  }
  if (p) {
    for (p++; *p && *p != ' '; p++) {
      if (*p == 'K') state.white_castling |= 1;
      if (*p == 'Q') state.white_castling |= 2;
      if (*p == 'k') state.black_castling |= 1;
      if (*p == 'q') state.black_castling |= 2;
    }
  }
  if (p && p[0] == ' ' && p[1] >= 'a' && p[1] <= 'h') state.ep_square = static_cast<uint8_t>(SquareAt(p[2] - '1', p[1] - 'a'));
  RebuildBoardState(&state);
  ctx->ply_state[1] = state;
  wtm = side;
  return side;
}

// Hands a FEN text, split at blanks, to the program's FEN reader for the ply-0 state;
// answers the reader's answer.
inline bool ReadFen(const char* fen, int keep_game_state = 0, FenRefusal refusal = FenRefusal::kStartPosition) {
  EnsureEngineInitialised();
  static char buffers[256][128];
  char* words[256];
  for (int i = 0; i < 256; i++) words[i] = buffers[i];
  int n = SplitIntoWords(fen, words, " ");
  bool accepted = ParseFenPosition(&search_context->ply_state[0], n, words, keep_game_state, refusal);
  search_context->ply_state[1] = search_context->ply_state[0];
  return accepted;
}
