// One colour's view of the board, so that both colours share one body of code in move
// generation, make/unmake and the evaluation: the colour's own men (and through Enemy
// the other colour's), its forward direction, ranks counted from its own side, and the
// square sets that look ahead of it. Side<true> is White, Side<false> Black.
// The set and counter accessors hand out the colour's field of a BoardState: a
// reference, const for a const board, so one accessor serves reading and updating.
#pragma once

#include <cstdint>

#include "core/attacks.h"
#include "core/bits.h"
#include "core/board.h"
#include "core/keys.h"
#include "core/masks.h"
#include "core/types.h"

template <bool W>
struct Side {
  using Enemy = Side<!W>;

  static constexpr int kSign = W ? 1 : -1;     // sign of the colour's piece codes on the board
  static constexpr int kForward = W ? 8 : -8;  // one square toward the enemy's back rank
  static constexpr int kTowardA = W ? 7 : -9;  // a pawn capture toward the a-file
  static constexpr int kTowardH = W ? 9 : -7;  // a pawn capture toward the h-file

  // Rank counted from the colour's back rank (0) to the enemy's (7).
  static constexpr int RelativeRank(int square) { return W ? RankOf(square) : 7 - RankOf(square); }
  // The squares of the rank `relative_rank` counted from the colour's side.
  static Bitboard RankSquares(int relative_rank) {
    return rank_squares[W ? relative_rank : 7 - relative_rank];
  }
  // Every square on (board) rank `rank` and beyond it, seen from the colour.
  static constexpr Bitboard RanksOnward(int rank) {
    if constexpr (W) return rank == 0 ? ~0ull : (1ull << (64 - 8 * rank)) - 1;
    return rank == 7 ? ~0ull : ~((1ull << (56 - 8 * rank)) - 1);
  }

  // A set moved one step forward, and a set of pawns moved to the squares they capture on.
  static constexpr Bitboard Shift(Bitboard set, int step) { return step > 0 ? set >> step : set << -step; }
  static Bitboard StepForward(Bitboard set) { return Shift(set, kForward); }
  static Bitboard CaptureTowardA(Bitboard pawns) { return Shift(pawns & not_file_a, kTowardA); }
  static Bitboard CaptureTowardH(Bitboard pawns) { return Shift(pawns & not_file_h, kTowardH); }

  // The colour's men, counters and king in a position.
  // clang-format off
  template <typename B> static auto& Occupancy(B& b) { return W ? b.white_occupancy : b.black_occupancy; }
  template <typename B> static auto& Pawns(B& b) { return W ? b.w_pawn : b.b_pawn; }
  template <typename B> static auto& Knights(B& b) { return W ? b.w_knight : b.b_knight; }
  template <typename B> static auto& Bishops(B& b) { return W ? b.w_bishop : b.b_bishop; }
  template <typename B> static auto& Rooks(B& b) { return W ? b.w_rook : b.b_rook; }
  template <typename B> static auto& Queens(B& b) { return W ? b.w_queen : b.b_queen; }
  template <typename B> static auto& King(B& b) { return W ? b.white_king : b.black_king; }
  template <typename B> static auto& PieceUnits(B& b) { return W ? b.white_pieces : b.black_pieces; }
  template <typename B> static auto& Minors(B& b) { return W ? b.white_minors : b.black_minors; }
  template <typename B> static auto& Majors(B& b) { return W ? b.white_majors : b.black_majors; }
  template <typename B> static auto& PawnCount(B& b) { return W ? b.white_pawns : b.black_pawns; }
  // clang-format on
  // The set of the colour's men of `kind` (pawn to queen; anything else reads as queen).
  template <typename B>
  static auto& PieceSet(B& b, int kind) {
    switch (kind) {
      case kPawn: return Pawns(b);
      case kKnight: return Knights(b);
      case kBishop: return Bishops(b);
      case kRook: return Rooks(b);
      default: return Queens(b);
    }
  }
  // The colour's castling byte in a ply state.
  template <typename P>
  static auto& Castling(P& state) {
    return W ? state.white_castling : state.black_castling;
  }

  // Hash keys of the colour's men of `kind` by square (anything but pawn to queen reads
  // as king), and of its two castling rights ([0] king side, [1] queen side).
  static const uint64_t* PieceKeys(int kind) {
    switch (kind) {
      case kPawn: return W ? white_pawn_keys : black_pawn_keys;
      case kKnight: return W ? white_knight_keys : black_knight_keys;
      case kBishop: return W ? white_bishop_keys : black_bishop_keys;
      case kRook: return W ? white_rook_keys : black_rook_keys;
      case kQueen: return W ? white_queen_keys : black_queen_keys;
      default: return W ? white_king_keys : black_king_keys;
    }
  }
  static const uint64_t* CastleKeys() { return W ? castle_keys_white : castle_keys_black; }

  // Square sets seen from the colour.
  static Bitboard PawnAttacks(int square) {
    return W ? white_pawn_captures[square] : black_pawn_captures[square];
  }
  // Enemy pawns that attack the square; squares from which an own pawn would defend it.
  static Bitboard EnemyPawnAttackers(const BoardState& b, int square) {
    return PawnAttacks(square) & Enemy::Pawns(b);
  }
  static Bitboard PawnDefenderSquares(int square) { return Enemy::PawnAttacks(square); }
  static Bitboard AheadOnFile(int square) { return W ? ray_north[square] : ray_south[square]; }
  static Bitboard BehindOnFile(int square) { return W ? ray_south[square] : ray_north[square]; }
  // Same and neighbouring files ahead of the square; neighbouring files only (ranks 2-7).
  static Bitboard PassedFront(int square) {
    return W ? white_passed_front[square] : black_passed_front[square];
  }
  static Bitboard AdjacentAhead(int square) {
    return W ? adjacent_files_ahead[square] : adjacent_files_behind[square];
  }
  // The most advanced square of a set (16 or 64 for an empty set, as the bit scans answer).
  static int MostAdvanced(Bitboard set) { return W ? FindHighestSquare(set) : FindLowestSquare(set); }
};
