// Test helper: puts a FEN placement field on the context's board directly (no side,
// castling or en-passant fields) and rebuilds the position with no rights at ply 0.
#pragma once

#include <cstring>

#include "core/board.h"
#include "search/context.h"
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
