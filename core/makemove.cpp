/*
 * Plays moves on the context's board and takes them back, changing piece sets, rotated
 * occupancies, counters, material and keys step by step. Apply saves both keys at `ply` and writes
 * the new rights and en-passant square to `ply + 1`; Retract reads the saved keys and undoes the
 * rest from the packed move. Moves must therefore be taken back in reverse order, with the same
 * ply and side. ApplyRootMove plays a game move at ply 0 and then makes its result the new ply-0
 * state.
 */
#include "core/makemove.h"

#include <cstring>

#include "core/board.h"
#include "core/context.h"
#include "core/diagram.h"
#include "core/keys.h"
#include "core/masks.h"
#include "core/printer.h"
#include "core/side.h"

namespace {

// XOR makes this its own inverse, so making and taking back a move share it. The caller must know
// whether the square was filled.
inline void ToggleRotated(BoardState& b, int square) {
  b.occupancy_left90 ^= square_bit_rl90[square];
  b.occupancy_left45 ^= square_bit_rl45[square];
  b.occupancy_right45 ^= square_bit_rr45[square];
}

// Adds (sign +1) or removes (-1) a piece of `kind` in the counters of colour S.
template <typename S>
inline void CountPiece(BoardState& b, int kind, int sign) {
  // TotalPieces is left to the callers, because a promotion changes these counters but not the
  // number of men.
  int8_t& pieces = S::PieceUnits(b);
  switch (kind) {
    case kPawn: S::PawnCount(b) = static_cast<int8_t>(S::PawnCount(b) + sign); break;
    case kKnight:
    case kBishop:
      pieces = static_cast<int8_t>(pieces + 3 * sign);
      S::Minors(b) = static_cast<int8_t>(S::Minors(b) + sign);
      break;
    case kRook:
      pieces = static_cast<int8_t>(pieces + 5 * sign);
      S::Majors(b) = static_cast<int8_t>(S::Majors(b) + sign);
      break;
    case kQueen:
      pieces = static_cast<int8_t>(pieces + 9 * sign);
      // A queen counts as two majors, a rook as one.
      S::Majors(b) = static_cast<int8_t>(S::Majors(b) + 2 * sign);
      break;
    default: break;
  }
}

// Moves the castling rook of colour S between two squares in every set but the keys;
// making and taking back castling share it.
template <typename S>
inline void ShiftCastlingRook(BoardState& b, int from, int to) {
  // One of the two bits is set and the other clear, so a single XOR moves the rook in either
  // direction.
  const Bitboard rook_bits = square_bit[from] | square_bit[to];
  ToggleRotated(b, from);
  ToggleRotated(b, to);
  b.board[from] = 0;
  b.board[to] = static_cast<int8_t>(S::kSign * kRook);
  S::Rooks(b) ^= rook_bits;
  b.rooks_queens ^= rook_bits;
  S::Occupancy(b) ^= rook_bits;
}

inline bool IsDiagonalSlider(int kind) { return kind == kBishop || kind == kQueen; }
inline bool IsStraightSlider(int kind) { return kind == kRook || kind == kQueen; }

// A capture of a king only happens after an illegal move; it is reported and still
// made and taken back exactly.
void ReportKingCapture(const BoardState& b, int ply, PackedMove move) {
  PrintForClass(kShowGeneral, "captured a king\n");
  PrintForClass(kShowGeneral, "piece=%d,from=%d,to=%d,captured=%d\n", MovePiece(move), MoveFrom(move), MoveTo(move),
                MoveCaptured(move));
  PrintForClass(kShowGeneral, "ply=%d\n", ply);
  if (log_stream) PrintBoardDiagram(log_stream, b);
}

// Clears a castling right held in a positive byte, with its key.
inline void DropRight(int8_t& castling, int bit, uint64_t key, uint64_t& hash) {
  // The key may only be XORed out while the right is held; a second XOR would put it back in.
  // Negative bytes are castling marks, not sets of bits.
  if (castling > 0 && (castling & bit)) {
    castling = static_cast<int8_t>(castling & ~bit);
    hash ^= key;
  }
}

// A pawn move: an en-passant victim taken off (the capture is then done: `*captured`
// becomes 0), a promotion, or a double step that a pawn beside could take en passant.
template <bool W>
inline void ApplyPawnMove(BoardState& b, PlyState& next, int from, int to, int promote, int* captured) {
  using Us = Side<W>;
  using Them = Side<!W>;
  const int sign = Us::kSign;
  Us::Pawns(b) ^= square_bit[from] | square_bit[to];
  const uint64_t moved = Us::PieceKeys(kPawn)[from] ^ Us::PieceKeys(kPawn)[to];
  b.hash_key ^= moved;
  b.pawn_hash_key ^= moved;
  // En passant shows as a captured pawn with nothing on `to`. This must be asked before the pawn
  // is put on `to` below.
  if (*captured == kPawn && b.board[to] == 0) {
    // White taking on d6 (43) removes the pawn on d5 (35).
    const int victim = to - Us::kForward;
    ToggleRotated(b, victim);
    Them::Pawns(b) ^= square_bit[victim];
    Them::Occupancy(b) ^= square_bit[victim];
    b.hash_key ^= Them::PieceKeys(kPawn)[victim];
    b.pawn_hash_key ^= Them::PieceKeys(kPawn)[victim];
    b.board[victim] = 0;
    // Material is counted as White minus Black, so a man lost by the enemy adds with the mover's
    // sign.
    b.material_evaluation += sign * PieceValue(kPawn);
    Them::PawnCount(b)--;
    b.TotalPieces--;
    *captured = 0;
  }
  b.board[to] = static_cast<int8_t>(sign * kPawn);
  // The pawn has already been moved to `to` in set and keys. It is taken off again here, which
  // leaves only its departure from `from` in the pawn key.
  if (promote) {
    b.material_evaluation -= sign * PieceValue(kPawn);
    Us::PawnCount(b)--;
    Us::Pawns(b) ^= square_bit[to];
    b.hash_key ^= Us::PieceKeys(kPawn)[to];
    b.pawn_hash_key ^= Us::PieceKeys(kPawn)[to];
    // When the promotion captures a slider, its bit on `to` may still be in the combined sets
    // below. OR keeps such a bit where XOR would clear it.
    Us::PieceSet(b, promote) |= square_bit[to];
    if (IsDiagonalSlider(promote)) b.bishops_queens |= square_bit[to];
    if (IsStraightSlider(promote)) b.rooks_queens |= square_bit[to];
    b.hash_key ^= Us::PieceKeys(promote)[to];
    b.board[to] = static_cast<int8_t>(sign * promote);
    CountPiece<Us>(b, promote, 1);
    b.material_evaluation += sign * PieceValue(promote);
  } else if (to - from == 16 * sign && (en_passant_neighbours[to] & Them::Pawns(b))) {
    // The target is the square passed over: e2-e4 gives 28 - 8 = 20, e3. Without an enemy pawn
    // beside `to` nothing is recorded, so the key does not differ for a capture that no pawn could
    // make.
    next.ep_square = static_cast<uint8_t>(to - Us::kForward);
    b.hash_key ^= en_passant_keys[next.ep_square];
  }
  next.reversible_plies = 0;
}

// A king move drops both castling rights (a castling marks the byte with the ply, as
// -ply); castling moves the rook too.
template <bool W>
inline void ApplyKingMove(BoardState& b, int8_t& castling, int ply, int from, int to) {
  using Us = Side<W>;
  b.hash_key ^= Us::PieceKeys(kKing)[from] ^ Us::PieceKeys(kKing)[to];
  b.board[to] = static_cast<int8_t>(Us::kSign * kKing);
  Us::King(b) = static_cast<int8_t>(to);
  // Keys are XORed out only for rights still held. A castling at ply 3 leaves -3, while one at ply
  // 0 leaves 0, the same as a plain king move.
  if (castling > 0) {
    if (castling & 2) b.hash_key ^= Us::CastleKeys()[1];
    if (castling & 1) b.hash_key ^= Us::CastleKeys()[0];
    castling = static_cast<int8_t>(to - from == 2 || from - to == 2 ? -ply : 0);
  }
  if (to - from == 2 || from - to == 2) {
    // For e1-g1 the rook goes from h1 to f1, for e1-c1 from a1 to d1.
    const int rook_from = to > from ? to + 1 : to - 2;
    const int rook_to = to > from ? to - 1 : to + 1;
    ShiftCastlingRook<Us>(b, rook_from, rook_to);
    b.hash_key ^= Us::PieceKeys(kRook)[rook_from] ^ Us::PieceKeys(kRook)[rook_to];
  }
}

// A knight, bishop, rook or queen move; a rook leaving its corner drops that right.
template <bool W>
inline void ApplyPieceMove(BoardState& b, int8_t& castling, int piece, int from, int to) {
  using Us = Side<W>;
  Us::PieceSet(b, piece) ^= square_bit[from] | square_bit[to];
  // The man leaves `from` and stands on `to`, whatever stood there before.
  if (IsDiagonalSlider(piece)) b.bishops_queens = (b.bishops_queens & square_clear[from]) | square_bit[to];
  if (IsStraightSlider(piece)) b.rooks_queens = (b.rooks_queens & square_clear[from]) | square_bit[to];
  b.hash_key ^= Us::PieceKeys(piece)[from] ^ Us::PieceKeys(piece)[to];
  b.board[to] = static_cast<int8_t>(Us::kSign * piece);
  if (piece == kRook) {
    // Once the right is gone, another rook leaving the same corner changes nothing, because
    // DropRight looks at the bit first.
    if (from == (W ? A1 : A8)) DropRight(castling, 2, Us::CastleKeys()[1], b.hash_key);
    if (from == (W ? H1 : H8)) DropRight(castling, 1, Us::CastleKeys()[0], b.hash_key);
  }
}

// The man captured on `to` leaves the enemy's sets, counters and keys; a rook taken in
// its corner takes that castling right with it.
template <bool W>
inline void RemoveCapturedMan(BoardState& b, PlyState& next, int ply, PackedMove move, int to, int captured) {
  using Them = Side<!W>;
  next.reversible_plies = 0;
  b.TotalPieces--;
  // The second toggle of `to` in this move: the first cleared the bit the victim had set, and this
  // one sets it for the mover.
  ToggleRotated(b, to);
  Them::Occupancy(b) ^= square_bit[to];
  if (captured == kKing) {
    // No king set and no counters; the enemy king square keeps naming `to`.
    ReportKingCapture(b, ply, move);
    b.hash_key ^= Them::PieceKeys(kKing)[to];
    return;
  }
  Them::PieceSet(b, captured) ^= square_bit[to];
  b.hash_key ^= Them::PieceKeys(captured)[to];
  if (captured == kPawn) b.pawn_hash_key ^= Them::PieceKeys(kPawn)[to];
  b.material_evaluation += Side<W>::kSign * PieceValue(captured);
  CountPiece<Them>(b, captured, -1);
  // The mover, or the piece it promoted to, already stands on `to`. If it slides the same way as
  // the victim, the shared bit now belongs to it and must stay: a queen taking a bishop keeps the
  // diagonal bit, a knight taking one clears it.
  const int now = b.board[to] < 0 ? -b.board[to] : b.board[to];
  if (IsDiagonalSlider(captured) && !IsDiagonalSlider(now)) b.bishops_queens &= square_clear[to];
  if (IsStraightSlider(captured) && !IsStraightSlider(now)) b.rooks_queens &= square_clear[to];
  if (captured == kRook) {
    // The right is dropped in the state after the move; the one at `ply` keeps it for the way
    // back.
    int8_t& their_castling = Them::Castling(next);
    if (to == (W ? A8 : A1)) DropRight(their_castling, 2, Them::CastleKeys()[1], b.hash_key);
    if (to == (W ? H8 : H1)) DropRight(their_castling, 1, Them::CastleKeys()[0], b.hash_key);
  }
}

template <bool W>
void Apply(SearchContext* ctx, int ply, PackedMove move) {
  BoardState& b = ctx->current_board;
  using Us = Side<W>;
  PlyState& next = ctx->ply_state[ply + 1];
  next = ctx->ply_state[ply];
  // Both keys are saved before the first change, since Retract restores them from here instead of
  // reversing each XOR.
  ctx->ply_key_stack[ply] = b.hash_key;
  ctx->ply_pawn_key_stack[ply] = b.pawn_hash_key;
  // An en-passant chance lasts for one move, so its key leaves before the new move may set
  // another.
  if (next.ep_square) {
    b.hash_key ^= en_passant_keys[next.ep_square];
    next.ep_square = 0;
  }
  // The count stops at 255. Wrapping to 0 would look like a pawn move or capture.
  if (next.reversible_plies < 255) next.reversible_plies++;

  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  int captured = MoveCaptured(move);
  ToggleRotated(b, from);
  ToggleRotated(b, to);
  // `to` is left alone here, because the pawn code still has to see whether it is empty.
  b.board[from] = 0;
  Us::Occupancy(b) ^= square_bit[from] | square_bit[to];
  switch (piece) {
    case kPawn: ApplyPawnMove<W>(b, next, from, to, MovePromote(move), &captured); break;
    case kKing: ApplyKingMove<W>(b, Us::Castling(next), ply, from, to); break;
    default: ApplyPieceMove<W>(b, Us::Castling(next), piece, from, to); break;
  }
  // After an en-passant capture `captured` is 0, so the victim is not removed twice.
  if (captured) RemoveCapturedMan<W>(b, next, ply, move, to, captured);
}

template <bool W>
void Retract(SearchContext* ctx, int ply, PackedMove move) {
  BoardState& b = ctx->current_board;
  using Us = Side<W>;
  using Them = Side<!W>;
  // With both keys back, nothing below needs to touch them.
  b.hash_key = ctx->ply_key_stack[ply];
  b.pawn_hash_key = ctx->ply_pawn_key_stack[ply];

  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  int captured = MoveCaptured(move);
  const int promote = MovePromote(move);
  const int sign = Us::kSign;
  const Bitboard from_to = square_bit[from] | square_bit[to];

  ToggleRotated(b, from);
  ToggleRotated(b, to);
  Us::Occupancy(b) ^= from_to;
  // For a promotion `piece` is the pawn, so the pawn returns to `from`.
  b.board[from] = static_cast<int8_t>(sign * piece);
  b.board[to] = 0;

  switch (piece) {
    case kPawn: {
      if (promote) {
        Us::PieceSet(b, promote) ^= square_bit[to];
        // This may also clear the bit of a captured slider; the capture block at the end sets it
        // again.
        if (IsDiagonalSlider(promote)) b.bishops_queens &= square_clear[to];
        if (IsStraightSlider(promote)) b.rooks_queens &= square_clear[to];
        CountPiece<Us>(b, promote, -1);
        b.material_evaluation -= sign * PieceValue(promote);
        Us::PawnCount(b)++;
        b.material_evaluation += sign * PieceValue(kPawn);
        Us::Pawns(b) |= square_bit[from];
      } else {
        Us::Pawns(b) ^= from_to;
      }
      // The square is already empty on the board, so en passant is recognised by the target kept
      // in the state at `ply`, the one before the move.
      if (captured == kPawn && to == ctx->ply_state[ply].ep_square) {
        const int victim = to - Us::kForward;
        ToggleRotated(b, victim);
        Them::Pawns(b) ^= square_bit[victim];
        Them::Occupancy(b) ^= square_bit[victim];
        b.board[victim] = static_cast<int8_t>(-sign * kPawn);
        b.material_evaluation -= sign * PieceValue(kPawn);
        Them::PawnCount(b)++;
        b.TotalPieces++;
        // The victim is back on its own square; a zero keeps the block below from putting a second
        // pawn on `to`.
        captured = 0;
      }
      break;
    }
    case kKing: {
      Us::King(b) = static_cast<int8_t>(from);
      if (to - from == 2 || from - to == 2) {
        const int rook_from = to > from ? to + 1 : to - 2;
        const int rook_to = to > from ? to - 1 : to + 1;
        // The two squares are swapped against the making of the move. The castling byte needs no
        // repair, as the state at `ply` was never changed.
        ShiftCastlingRook<Us>(b, rook_to, rook_from);
      }
      break;
    }
    default: {
      Us::PieceSet(b, piece) ^= from_to;
      if (IsDiagonalSlider(piece)) b.bishops_queens = (b.bishops_queens & square_clear[to]) | square_bit[from];
      if (IsStraightSlider(piece)) b.rooks_queens = (b.rooks_queens & square_clear[to]) | square_bit[from];
      break;
    }
  }

  // This has to follow the mover's removal from `to`, which cleared the combined slider bits
  // there. The toggle sets the rotated bits again for the victim.
  if (captured) {
    b.TotalPieces++;
    ToggleRotated(b, to);
    Them::Occupancy(b) |= square_bit[to];
    b.board[to] = static_cast<int8_t>(-sign * captured);
    if (captured == kKing) {
      ReportKingCapture(b, ply, move);
      return;
    }
    Them::PieceSet(b, captured) |= square_bit[to];
    if (IsDiagonalSlider(captured)) b.bishops_queens |= square_bit[to];
    if (IsStraightSlider(captured)) b.rooks_queens |= square_bit[to];
    b.material_evaluation -= sign * PieceValue(captured);
    CountPiece<Them>(b, captured, 1);
  }
}

}  // namespace

void ApplyMove(SearchContext* ctx, int ply, PackedMove move, int wtm) {
  if (wtm)
    Apply<true>(ctx, ply, move);
  else
    Apply<false>(ctx, ply, move);
}

void RetractMove(SearchContext* ctx, int ply, PackedMove move, int wtm) {
  if (wtm)
    Retract<true>(ctx, ply, move);
  else
    Retract<false>(ctx, ply, move);
}

void ApplyRootMove(SearchContext* ctx, PackedMove move, int wtm) {
  ApplyMove(ctx, 0, move, wtm);
  PlyState& next = ctx->ply_state[1];
  // After a capture or pawn move no earlier position can return, so the list empties; the
  // increment below then stores the new key at index 0.
  if (next.reversible_plies == 0) ctx->seen_keys_top = -1;
  // The negative castling marks carry a search ply and mean nothing in the game state, so they
  // become plain zero.
  if (next.white_castling < 0) next.white_castling = 0;
  if (next.black_castling < 0) next.black_castling = 0;
  ctx->ply_state[0] = next;
  // A full game part drops its two oldest positions, which keeps the parity of the rest.
  if (ctx->seen_keys_top + 1 >= kSeenKeysGamePart) {
    // The list holds top + 1 keys and keeps all but two: with top at 9, eight of ten keys move
    // down, top becomes 7 and the new key goes to index 8.
    std::memmove(ctx->seen_keys, ctx->seen_keys + 2, sizeof(uint64_t) * (ctx->seen_keys_top - 1));
    ctx->seen_keys_top -= 2;
  }
  ctx->seen_keys[++ctx->seen_keys_top] = ctx->current_board.hash_key;
}
