// Test helper: sets up a position from the first four FEN fields (placement, side,
// castling, en passant ignored) in the context's ply 0 and ply 1, as a search root.
#pragma once

#include <cstring>
#include <string>

#include "core/board.h"
#include "search/context.h"
#include "support/test_support.h"

// Returns the side to move (1 White).
inline int SetUpEvalPosition(const std::string& fen) {
  EnsureEngineInitialised();
  SearchContext* ctx = search_context;
  std::memset(ctx->current_board.board, 0, sizeof ctx->current_board.board);
  size_t i = 0;
  int rank = 7, file = 0;
  for (; i < fen.size() && fen[i] != ' '; i++) {
    char c = fen[i];
    if (c == '/') {
      rank--;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else {
      const char* letters = "  PpNnKk  BbRrQq";
      int index = static_cast<int>(std::strchr(letters, c) - letters);
      int code = index / 2;
      ctx->current_board.board[SquareAt(rank, file++)] = static_cast<int8_t>(index & 1 ? -code : code);
    }
  }
  int side = (i + 1 < fen.size() && fen[i + 1] == 'b') ? 0 : 1;
  PlyState state{};
  size_t castling = fen.find(' ', i + 1);
  for (size_t j = castling + 1; castling != std::string::npos && j < fen.size() && fen[j] != ' '; j++) {
    if (fen[j] == 'K') state.white_castling |= 1;
    if (fen[j] == 'Q') state.white_castling |= 2;
    if (fen[j] == 'k') state.black_castling |= 1;
    if (fen[j] == 'q') state.black_castling |= 2;
  }
  ctx->ply_state[0] = state;
  RebuildBoardState(&ctx->ply_state[0]);
  ctx->ply_state[1] = ctx->ply_state[0];
  wtm = side;
  return side;
}
