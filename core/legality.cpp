/*
 * Answers whether a given move fits the current position, in two ways. IsMoveLegal generates the
 * moves, looks for the given one, then plays it and takes it back to test the king.
 * IsMovePlausible only reads the board and the ply's state, which costs less but leaves the king's
 * safety open except when castling.
 */
#include "core/legality.h"

#include "core/attacks.h"
#include "core/board.h"
#include "core/context.h"
#include "core/makemove.h"
#include "core/movegen.h"

int IsMoveLegal(SearchContext* ctx, int ply, int wtm, PackedMove move) {
  if (!move) return 0;
  // Applying a move writes the state one ply further on. Working on a copy at the scratch ply
  // leaves the caller's states at `ply` and `ply + 1` as they were.
  ctx->ply_state[kScratchPly] = ctx->ply_state[ply];
  PackedMove moves[256];
  PackedMove* end = ListCaptureMoves(ctx, kScratchPly, wtm, moves);
  end = ListQuietMoves(ctx, kScratchPly, wtm, end);
  const BoardState& b = ctx->current_board;
  for (PackedMove* m = moves; m < end; m++) {
    // The whole packed move must agree, so one that names the wrong captured man is not found.
    if (*m != move) continue;
    ApplyMove(ctx, kScratchPly, move, wtm);
    // `b` refers to the live board, so after a king move this tests the king's new square.
    const int safe = !IsSquareUnderAttack(&b, wtm ? b.white_king : b.black_king, !wtm);
    RetractMove(ctx, kScratchPly, move, wtm);
    return safe;
  }
  return 0;
}

namespace {

// Castling as the generator allows it: the right held, the path empty, and the king's
// square, the square it crosses and its destination not attacked.
bool IsCastlingPlausible(const SearchContext* ctx, int ply, int wtm, int from, int to) {
  const BoardState& b = ctx->current_board;
  const int home = wtm ? E1 : E8;
  const int castling = wtm ? ctx->ply_state[ply].white_castling : ctx->ply_state[ply].black_castling;
  // A negative byte marks a side that has castled and counts as no right.
  if (from != home || castling <= 0) return false;
  const bool king_side = to == home + 2;
  if (!king_side && to != home - 2) return false;
  if (!(castling & (king_side ? 1 : 2))) return false;
  const Bitboard path = wtm ? (king_side ? castle_path_white_kside : castle_path_white_qside)
                            : (king_side ? castle_path_black_kside : castle_path_black_qside);
  if (path & (b.white_occupancy | b.black_occupancy)) return false;
  const Bitboard enemy = wtm ? b.black_occupancy : b.white_occupancy;
  const int step = king_side ? 1 : -1;
  // From e1 to g1 this tests e1, f1 and g1; to c1 it tests e1, d1 and c1, and an attack on b1 does
  // not matter.
  for (int s = home; s != to + step; s += step)
    if (CollectSquareAttackers(&b, s) & enemy) return false;
  return true;
}

}  // namespace

int IsMovePlausible(SearchContext* ctx, int ply, int wtm, PackedMove move) {
  const BoardState& b = ctx->current_board;
  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  const int sign = wtm ? 1 : -1;
  if (!piece || b.board[from] != sign * piece) return 0;
  // Never onto a man of the mover's own side.
  if (b.board[to] * sign > 0) return 0;
  const int forward = wtm ? 8 : -8;
  switch (piece) {
    case kPawn: {
      if (to - from == forward) return !b.board[to] && !MoveCaptured(move);
      if (to - from == 2 * forward) return !b.board[to] && !b.board[from + forward] && !MoveCaptured(move);
      const int step = to - from;
      if (step != forward - 1 && step != forward + 1) return 0;
      // A step of 7 or 9 can wrap round the edge: h2 (15) plus 9 is a4 (24), seven files away.
      if (FileOf(to) - FileOf(from) != 1 && FileOf(from) - FileOf(to) != 1) return 0;
      // En passant is the one capture onto an empty square; the victim stands one rank behind the
      // target.
      if (!b.board[to] && to == ctx->ply_state[ply].ep_square && b.board[to - forward] == -sign * kPawn)
        return MoveCaptured(move) == kPawn;
      // A diagonal step is only ever a capture.
      if (!MoveCaptured(move)) return 0;
      break;
    }
    case kKing:
      if (to - from == 2 || from - to == 2) return IsCastlingPlausible(ctx, ply, wtm, from, to);
      break;
    case kBishop:
    case kRook:
    case kQueen:
      if (squares_between[from][to] & (b.white_occupancy | b.black_occupancy)) return 0;
      break;
    default: break;
  }
  // The man named in the move must be the one that stands there: a black rook (-6) gives White 6,
  // and an empty square gives 0, which matches a quiet move.
  const int victim = b.board[to] * -sign;
  return MoveCaptured(move) == victim && victim != kKing;
}
