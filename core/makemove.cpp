#include "core/makemove.h"

#include <cstring>

#include "core/board.h"
#include "core/context.h"
#include "core/diagram.h"
#include "core/keys.h"
#include "core/masks.h"
#include "core/printer.h"

namespace {

// The sets, keys and counters of one colour, so both colours share one body.
struct ColourView {
  Bitboard& occupancy;
  Bitboard& pawns;
  Bitboard& knights;
  Bitboard& bishops;
  Bitboard& rooks;
  Bitboard& queens;
  int8_t& king;
  int8_t& pieces;
  int8_t& minors;
  int8_t& majors;
  int8_t& pawn_count;
  const uint64_t* pawn_keys;
  const uint64_t* knight_keys;
  const uint64_t* bishop_keys;
  const uint64_t* rook_keys;
  const uint64_t* queen_keys;
  const uint64_t* king_keys;
  const uint64_t* castle_keys;
};

template <bool W>
inline ColourView View(BoardState& b) {
  if constexpr (W)
    return {b.white_occupancy, b.w_pawn,         b.w_knight,        b.w_bishop,        b.w_rook,
            b.w_queen,         b.white_king,     b.white_pieces,    b.white_minors,    b.white_majors,
            b.white_pawns,     white_pawn_keys,  white_knight_keys, white_bishop_keys, white_rook_keys,
            white_queen_keys,  white_king_keys,  castle_keys_white};
  else
    return {b.black_occupancy, b.b_pawn,         b.b_knight,        b.b_bishop,        b.b_rook,
            b.b_queen,         b.black_king,     b.black_pieces,    b.black_minors,    b.black_majors,
            b.black_pawns,     black_pawn_keys,  black_knight_keys, black_bishop_keys, black_rook_keys,
            black_queen_keys,  black_king_keys,  castle_keys_black};
}

inline void ToggleRotated(BoardState& b, int square) {
  b.occupancy_left90 ^= square_bit_rl90[square];
  b.occupancy_left45 ^= square_bit_rl45[square];
  b.occupancy_right45 ^= square_bit_rr45[square];
}

inline Bitboard& PieceSet(const ColourView& v, int kind) {
  switch (kind) {
    case kPawn: return v.pawns;
    case kKnight: return v.knights;
    case kBishop: return v.bishops;
    case kRook: return v.rooks;
    default: return v.queens;
  }
}

inline const uint64_t* PieceKeys(const ColourView& v, int kind) {
  switch (kind) {
    case kPawn: return v.pawn_keys;
    case kKnight: return v.knight_keys;
    case kBishop: return v.bishop_keys;
    case kRook: return v.rook_keys;
    case kQueen: return v.queen_keys;
    default: return v.king_keys;
  }
}

// Adds (sign +1) or removes (-1) a piece of `kind` in the colour's counters.
inline void CountPiece(const ColourView& v, int kind, int sign) {
  switch (kind) {
    case kPawn: v.pawn_count = static_cast<int8_t>(v.pawn_count + sign); break;
    case kKnight:
    case kBishop:
      v.pieces = static_cast<int8_t>(v.pieces + 3 * sign);
      v.minors = static_cast<int8_t>(v.minors + sign);
      break;
    case kRook:
      v.pieces = static_cast<int8_t>(v.pieces + 5 * sign);
      v.majors = static_cast<int8_t>(v.majors + sign);
      break;
    case kQueen:
      v.pieces = static_cast<int8_t>(v.pieces + 9 * sign);
      v.majors = static_cast<int8_t>(v.majors + 2 * sign);
      break;
    default: break;
  }
}

// Moves the castling rook of the side `us` (sign +1 White, -1 Black) between two
// squares in every set but the keys; making and taking back castling share it.
inline void ShiftCastlingRook(BoardState& b, const ColourView& us, int sign, int from, int to) {
  const Bitboard rook_bits = square_bit[from] | square_bit[to];
  ToggleRotated(b, from);
  ToggleRotated(b, to);
  b.board[from] = 0;
  b.board[to] = static_cast<int8_t>(sign * kRook);
  us.rooks ^= rook_bits;
  b.rooks_queens ^= rook_bits;
  us.occupancy ^= rook_bits;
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
  if (castling > 0 && (castling & bit)) {
    castling = static_cast<int8_t>(castling & ~bit);
    hash ^= key;
  }
}

template <bool W>
void Apply(SearchContext* ctx, int ply, PackedMove move) {
  BoardState& b = ctx->current_board;
  const ColourView us = View<W>(b);
  const ColourView them = View<!W>(b);
  PlyState& next = ctx->ply_state[ply + 1];
  next = ctx->ply_state[ply];
  ctx->ply_key_stack[ply] = b.hash_key;
  ctx->ply_pawn_key_stack[ply] = b.pawn_hash_key;
  if (next.ep_square) {
    b.hash_key ^= en_passant_keys[next.ep_square];
    next.ep_square = 0;
  }
  if (next.reversible_plies < 255) next.reversible_plies++;

  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  int captured = MoveCaptured(move);
  const int promote = MovePromote(move);
  const int sign = W ? 1 : -1;
  int8_t& castling = W ? next.white_castling : next.black_castling;
  const Bitboard from_to = square_bit[from] | square_bit[to];

  ToggleRotated(b, from);
  ToggleRotated(b, to);
  b.board[from] = 0;
  us.occupancy ^= from_to;

  switch (piece) {
    case kPawn: {
      us.pawns ^= from_to;
      const uint64_t moved = us.pawn_keys[from] ^ us.pawn_keys[to];
      b.hash_key ^= moved;
      b.pawn_hash_key ^= moved;
      if (captured == kPawn && b.board[to] == 0) {
        const int victim = W ? to - 8 : to + 8;
        ToggleRotated(b, victim);
        them.pawns ^= square_bit[victim];
        them.occupancy ^= square_bit[victim];
        b.hash_key ^= them.pawn_keys[victim];
        b.pawn_hash_key ^= them.pawn_keys[victim];
        b.board[victim] = 0;
        b.material_evaluation += sign * PieceValue(kPawn);
        them.pawn_count--;
        b.TotalPieces--;
        captured = 0;
      }
      b.board[to] = static_cast<int8_t>(sign * kPawn);
      if (promote) {
        b.material_evaluation -= sign * PieceValue(kPawn);
        us.pawn_count--;
        us.pawns ^= square_bit[to];
        b.hash_key ^= us.pawn_keys[to];
        b.pawn_hash_key ^= us.pawn_keys[to];
        PieceSet(us, promote) |= square_bit[to];
        if (IsDiagonalSlider(promote)) b.bishops_queens |= square_bit[to];
        if (IsStraightSlider(promote)) b.rooks_queens |= square_bit[to];
        b.hash_key ^= PieceKeys(us, promote)[to];
        b.board[to] = static_cast<int8_t>(sign * promote);
        CountPiece(us, promote, 1);
        b.material_evaluation += sign * PieceValue(promote);
      } else if (to - from == 16 * sign && (en_passant_neighbours[to] & them.pawns)) {
        next.ep_square = static_cast<uint8_t>(W ? to - 8 : to + 8);
        b.hash_key ^= en_passant_keys[next.ep_square];
      }
      next.reversible_plies = 0;
      break;
    }
    case kKing: {
      b.hash_key ^= us.king_keys[from] ^ us.king_keys[to];
      b.board[to] = static_cast<int8_t>(sign * kKing);
      us.king = static_cast<int8_t>(to);
      if (castling > 0) {
        if (castling & 2) b.hash_key ^= us.castle_keys[1];
        if (castling & 1) b.hash_key ^= us.castle_keys[0];
        castling = static_cast<int8_t>(to - from == 2 || from - to == 2 ? -ply : 0);
      }
      if (to - from == 2 || from - to == 2) {
        const int rook_from = to > from ? to + 1 : to - 2;
        const int rook_to = to > from ? to - 1 : to + 1;
        ShiftCastlingRook(b, us, sign, rook_from, rook_to);
        b.hash_key ^= us.rook_keys[rook_from] ^ us.rook_keys[rook_to];
      }
      break;
    }
    default: {
      PieceSet(us, piece) ^= from_to;
      // The man leaves `from` and stands on `to`, whatever stood there before.
      if (IsDiagonalSlider(piece)) b.bishops_queens = (b.bishops_queens & square_clear[from]) | square_bit[to];
      if (IsStraightSlider(piece)) b.rooks_queens = (b.rooks_queens & square_clear[from]) | square_bit[to];
      b.hash_key ^= PieceKeys(us, piece)[from] ^ PieceKeys(us, piece)[to];
      b.board[to] = static_cast<int8_t>(sign * piece);
      if (piece == kRook) {
        if (from == (W ? A1 : A8)) DropRight(castling, 2, us.castle_keys[1], b.hash_key);
        if (from == (W ? H1 : H8)) DropRight(castling, 1, us.castle_keys[0], b.hash_key);
      }
      break;
    }
  }

  if (captured) {
    next.reversible_plies = 0;
    b.TotalPieces--;
    ToggleRotated(b, to);
    them.occupancy ^= square_bit[to];
    if (captured == kKing) {
      // No king set and no counters; the enemy king square keeps naming `to`.
      ReportKingCapture(b, ply, move);
      b.hash_key ^= them.king_keys[to];
      return;
    }
    PieceSet(them, captured) ^= square_bit[to];
    b.hash_key ^= PieceKeys(them, captured)[to];
    if (captured == kPawn) b.pawn_hash_key ^= them.pawn_keys[to];
    b.material_evaluation += sign * PieceValue(captured);
    CountPiece(them, captured, -1);
    const int now = b.board[to] < 0 ? -b.board[to] : b.board[to];
    if (IsDiagonalSlider(captured) && !IsDiagonalSlider(now)) b.bishops_queens &= square_clear[to];
    if (IsStraightSlider(captured) && !IsStraightSlider(now)) b.rooks_queens &= square_clear[to];
    if (captured == kRook) {
      int8_t& their_castling = W ? next.black_castling : next.white_castling;
      if (to == (W ? A8 : A1)) DropRight(their_castling, 2, them.castle_keys[1], b.hash_key);
      if (to == (W ? H8 : H1)) DropRight(their_castling, 1, them.castle_keys[0], b.hash_key);
    }
  }
}

template <bool W>
void Retract(SearchContext* ctx, int ply, PackedMove move) {
  BoardState& b = ctx->current_board;
  const ColourView us = View<W>(b);
  const ColourView them = View<!W>(b);
  b.hash_key = ctx->ply_key_stack[ply];
  b.pawn_hash_key = ctx->ply_pawn_key_stack[ply];

  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  int captured = MoveCaptured(move);
  const int promote = MovePromote(move);
  const int sign = W ? 1 : -1;
  const Bitboard from_to = square_bit[from] | square_bit[to];

  ToggleRotated(b, from);
  ToggleRotated(b, to);
  us.occupancy ^= from_to;
  b.board[from] = static_cast<int8_t>(sign * piece);
  b.board[to] = 0;

  switch (piece) {
    case kPawn: {
      if (promote) {
        PieceSet(us, promote) ^= square_bit[to];
        if (IsDiagonalSlider(promote)) b.bishops_queens &= square_clear[to];
        if (IsStraightSlider(promote)) b.rooks_queens &= square_clear[to];
        CountPiece(us, promote, -1);
        b.material_evaluation -= sign * PieceValue(promote);
        us.pawn_count++;
        b.material_evaluation += sign * PieceValue(kPawn);
        us.pawns |= square_bit[from];
      } else {
        us.pawns ^= from_to;
      }
      if (captured == kPawn && to == ctx->ply_state[ply].ep_square) {
        const int victim = W ? to - 8 : to + 8;
        ToggleRotated(b, victim);
        them.pawns ^= square_bit[victim];
        them.occupancy ^= square_bit[victim];
        b.board[victim] = static_cast<int8_t>(-sign * kPawn);
        b.material_evaluation -= sign * PieceValue(kPawn);
        them.pawn_count++;
        b.TotalPieces++;
        captured = 0;
      }
      break;
    }
    case kKing: {
      us.king = static_cast<int8_t>(from);
      if (to - from == 2 || from - to == 2) {
        const int rook_from = to > from ? to + 1 : to - 2;
        const int rook_to = to > from ? to - 1 : to + 1;
        ShiftCastlingRook(b, us, sign, rook_to, rook_from);
      }
      break;
    }
    default: {
      PieceSet(us, piece) ^= from_to;
      if (IsDiagonalSlider(piece)) b.bishops_queens = (b.bishops_queens & square_clear[to]) | square_bit[from];
      if (IsStraightSlider(piece)) b.rooks_queens = (b.rooks_queens & square_clear[to]) | square_bit[from];
      break;
    }
  }

  if (captured) {
    b.TotalPieces++;
    ToggleRotated(b, to);
    them.occupancy |= square_bit[to];
    b.board[to] = static_cast<int8_t>(-sign * captured);
    if (captured == kKing) {
      ReportKingCapture(b, ply, move);
      return;
    }
    PieceSet(them, captured) |= square_bit[to];
    if (IsDiagonalSlider(captured)) b.bishops_queens |= square_bit[to];
    if (IsStraightSlider(captured)) b.rooks_queens |= square_bit[to];
    b.material_evaluation -= sign * PieceValue(captured);
    CountPiece(them, captured, 1);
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
  if (next.reversible_plies == 0) ctx->seen_keys_top = -1;
  if (next.white_castling < 0) next.white_castling = 0;
  if (next.black_castling < 0) next.black_castling = 0;
  ctx->ply_state[0] = next;
  // A full game part drops its two oldest positions, which keeps the parity of the rest.
  if (ctx->seen_keys_top + 1 >= kSeenKeysGamePart) {
    std::memmove(ctx->seen_keys, ctx->seen_keys + 2, sizeof(uint64_t) * (ctx->seen_keys_top - 1));
    ctx->seen_keys_top -= 2;
  }
  ctx->seen_keys[++ctx->seen_keys_top] = ctx->current_board.hash_key;
}
