// Reading a FEN record (placement, side to move, castling, en-passant target) into the
// game position, and writing the game position as those fields. Malformed fields are
// reported and a default is taken; an overfull rank abandons the call; a position that
// cannot have arisen is replaced by the start position.
#pragma once

#include <string>

#include "core/board.h"

struct SearchContext;

// Placement letters: index j < 16 stands for the piece code j - 7; 16..23 the digits 1
// to 8; 24 the slash. "*" is a filler that names no piece.
inline constexpr char fen_parse_letters[] = "qrb*knp*PNK*BRQ*12345678/";
inline constexpr int fen_rank_starts[8] = {56, 48, 40, 32, 24, 16, 8, 0};
inline constexpr char fen_castle_letters[] = "KQkqabcdefgh ";

inline constexpr char kNotOnMoveInCheck[] = "ERROR side not on move is in check!\n";

// Why the reader refuses the men of `board` (each side one king, no pawn on the first
// or last rank, at most 16 men and 8 pawns a side, material its counters hold): its
// message, or null.
const char* FindImpossibleMaterial(const int8_t board[64]);

// Why the reader would refuse the context's position (derived state built) with `side`
// to move: the men, or the side not to move in check; its message, or null.
const char* FindPositionFault(int side);

// What becomes of a position the reader refuses (it cannot have arisen, or its
// counters would not fit their fields).
enum class FenRefusal {
  kStartPosition,  // the start position takes its place
  kKeepPosition,   // the game position stays as it was, per-game values included
};

// Sets the position from `nwords` words (placement, side, castling, en passant; more
// are ignored) into the context's board and `state` (the ply-0 state). With
// `keep_game_state` the game's side to move and the per-game values are left alone.
// Answers true when the position was set up as given, false when it was refused or
// the call abandoned (an overfull rank leaves everything as it was).
bool ParseFenPosition(PlyState* state, int nwords, char** words, int keep_game_state,
                      FenRefusal refusal = FenRefusal::kStartPosition);

// The position at ply 0 as FEN fields: board, the game's side to move (wtm), castling
// rights (a "-" stands for none when an en-passant square follows, so the text reads
// back) and the en-passant square when set. No move counters. "savepos" and position
// learning write it.
std::string FormatPositionText(const SearchContext* ctx);
// The same for the men of `position`, castling rights and en-passant square of `state`
// and `side` to move.
std::string FormatPositionText(const BoardState& position, const PlyState& state, int side);
