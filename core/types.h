// Shared basic types: square sets, squares, piece codes and the packed move word.
// A Bitboard holds square s in bit 63 - s, so a1 is the most significant bit.
#pragma once

#include <cstdint>

using Bitboard = uint64_t;

// from bits 0-5, to 6-11, piece 12-14, captured 15-17 (1 also for en passant),
// promote 18-20; 0 is no move; castling is the king's move of two files.
using PackedMove = uint32_t;

// Piece codes: a board square holds the code for a White man, its negation for Black.
enum PieceCode : int {
  kEmpty = 0,
  kPawn = 1,
  kKnight = 2,
  kKing = 3,
  kBishop = 5,
  kRook = 6,
  kQueen = 7,
};

// Letters indexed by code * 2 + (1 for Black).
inline constexpr char kPieceLetters[] = "  PpNnKk  BbRrQq";

// clang-format off
enum Square : int {
  A1, B1, C1, D1, E1, F1, G1, H1,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A8, B8, C8, D8, E8, F8, G8, H8,
  kNoSquare = 64,
};
// clang-format on

inline constexpr int RankOf(int square) { return square >> 3; }
inline constexpr int FileOf(int square) { return square & 7; }
inline constexpr int SquareAt(int rank, int file) { return rank * 8 + file; }

// Distances between two squares: files apart, ranks apart, and king moves apart (the
// larger of the two).
inline constexpr int FileDistance(int a, int b) {
  const int d = FileOf(a) - FileOf(b);
  return d < 0 ? -d : d;
}
inline constexpr int RankDistance(int a, int b) {
  const int d = RankOf(a) - RankOf(b);
  return d < 0 ? -d : d;
}
inline constexpr int KingDistance(int a, int b) {
  const int files = FileDistance(a, b), ranks = RankDistance(a, b);
  return files > ranks ? files : ranks;
}

inline constexpr int MoveFrom(PackedMove m) { return m & 63; }
inline constexpr int MoveTo(PackedMove m) { return (m >> 6) & 63; }
inline constexpr int MovePiece(PackedMove m) { return (m >> 12) & 7; }
inline constexpr int MoveCaptured(PackedMove m) { return (m >> 15) & 7; }
inline constexpr int MovePromote(PackedMove m) { return (m >> 18) & 7; }
// True for a capture or a promotion (any of bits 15-20).
inline constexpr bool IsCaptureOrPromotion(PackedMove m) { return (m & 0x1F8000) != 0; }

inline constexpr PackedMove PackMove(int from, int to, int piece, int captured = 0, int promote = 0) {
  return static_cast<PackedMove>(from | (to << 6) | (piece << 12) | (captured << 15) | (promote << 18));
}

// Scores and depths.
inline constexpr int kMateScore = 32768;      // a side mated at ply p scores p - 32768
inline constexpr int kMateThreshold = 32468;  // any magnitude above this is a mate score
inline constexpr int kInfinity = 32769;       // window bound meaning open
inline constexpr int kPly = 60;               // search depth unit: sixtieths of a ply

// Per-ply arrays hold plies 0..64; 65 is the scratch ply of move parsing and legality tests.
inline constexpr int kMaxPly = 64;
inline constexpr int kScratchPly = 65;
