/*
 * Turns the words of a FEN record into the context's board and the ply-0 state, and turns a
 * position back into such text. The reader parses the fields into locals and tests men and
 * castling rights before it overwrites the live position. It then rebuilds the derived board data,
 * which the check test needs, and restarts the list of seen keys. A refusal either leaves or
 * restores the old position or puts the start position in its place, as the caller chose.
 */
#include "core/fen.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/attacks.h"
#include "core/board.h"
#include "core/context.h"
#include "core/diagram.h"
#include "core/game_state.h"
#include "core/printer.h"

// The field checks report straight to standard output, not to the log.
namespace {

// Reads the placement field into `board`; false (after the message) for an overfull rank.
bool ReadPlacement(const char* field, int8_t board[64]) {
  // Squares the field never reaches stay empty, so a short field is not refused here; the material
  // test judges the result.
  std::memset(board, 0, 64);
  int rank = 0, file = 0;
  for (const char* p = field; *p; p++) {
    // The filler "*" occurs in the letter table, so it has to be ruled out by hand. An unknown
    // character ends the field quietly, and what was read so far stands.
    const char* hit = *p == '*' ? nullptr : std::strchr(fen_parse_letters, *p);
    if (!hit) break;
    int index = static_cast<int>(hit - fen_parse_letters);
    if (index == 24) {
      // Stopping at a ninth rank keeps the index into fen_rank_starts within 0 to 7.
      if (++rank > 7) break;
      file = 0;
      continue;
    }
    // A man fills one square and a digit its own value: '1' has index 16 and gives 1, '8' has
    // index 23 and gives 8.
    int squares = index < 16 ? 1 : index - 15;
    if (file + squares > 8) {
      PrintDirect("more than 8 squares on one rank\n");
      return false;
    }
    // For example 'P' has index 8 and is stored as 1, 'q' has index 0 and is stored as -7.
    if (index < 16) board[fen_rank_starts[rank] + file] = static_cast<int8_t>(index - 7);
    file += squares;
  }
  return true;
}

}  // namespace

const char* FindImpossibleMaterial(const int8_t board[64]) {
  // Index 0 counts Black, index 1 White. The start army weighs 4 x 3 + 2 x 5 + 9 = 31 units, and
  // nine more for each of eight pawns make 103, which a signed byte still holds.
  int kings[2] = {0, 0}, men[2] = {0, 0}, pawns[2] = {0, 0}, piece_units[2] = {0, 0};
  bool pawn_on_edge = false;
  for (int s = 0; s < 64; s++) {
    int code = board[s];
    if (!code) continue;
    int side = code > 0;
    men[side]++;
    switch (std::abs(code)) {
      case kKing: kings[side]++; break;
      case kPawn:
        pawns[side]++;
        if (RankOf(s) == 0 || RankOf(s) == 7) pawn_on_edge = true;
        break;
      case kKnight:
      case kBishop: piece_units[side] += 3; break;
      case kRook: piece_units[side] += 5; break;
      case kQueen: piece_units[side] += 9; break;
    }
  }
  if (kings[0] != 1 || kings[1] != 1) return "ERROR-- each side must have exactly one king\n";
  if (pawn_on_edge) return "ERROR-- pawns may not stand on the first or last rank\n";
  if (men[0] > 16 || men[1] > 16 || pawns[0] > 8 || pawns[1] > 8)
    return "ERROR-- more than 16 men or 8 pawns for one side\n";
  // The piece counters are signed bytes. Every pawn may still become a queen, so a
  // side's counter must hold its pieces with nine more for each pawn.
  for (int side = 0; side < 2; side++)
    if (piece_units[side] + 9 * pawns[side] > INT8_MAX) return "ERROR-- too much material for one side\n";
  return nullptr;
}

namespace {

// Bit 1 is the king-side right and bit 2 the queen-side one. Either needs the king at home, hence
// the mask 3, and each needs its own rook in the corner.
bool CastlingMatchesBoard(const PlyState& state, const int8_t board[64]) {
  const int w = state.white_castling, b = state.black_castling;
  if ((w & 3) && board[E1] != kKing) return false;
  if ((w & 2) && board[A1] != kRook) return false;
  if ((w & 1) && board[H1] != kRook) return false;
  if ((b & 3) && board[E8] != -kKing) return false;
  if ((b & 2) && board[A8] != -kRook) return false;
  if ((b & 1) && board[H8] != -kRook) return false;
  return true;
}

// 1 when a pawn of `side` stands directly beside the pawn that passed over `target`.
bool HasCapturerBeside(const int8_t board[64], int target, int side) {
  // With White to capture on e6 (44) the passed pawn stands on e5 (36), and the squares to look at
  // are d5 and f5.
  const int pawn_square = side ? target - 8 : target + 8;
  const int capturer = side ? kPawn : -kPawn;
  // The file tests stop the neighbour from wrapping round the board edge: one below a5 is h4.
  return (FileOf(pawn_square) > 0 && board[pawn_square - 1] == capturer) ||
         (FileOf(pawn_square) < 7 && board[pawn_square + 1] == capturer);
}

// Sets up the game's start position after a refusal and answers its side to move.
int FallBackToStartPosition(PlyState* state) {
  SetUpStartPosition(state);
  return StartTextSide();
}

}  // namespace

const char* FindPositionFault(int side) {
  const BoardState& b = search_context->current_board;
  // The men are tested first, so the king squares below belong to kings that exist.
  if (const char* impossible = FindImpossibleMaterial(b.board)) return impossible;
  const int other_king = side ? b.black_king : b.white_king;
  return IsSquareUnderAttack(&b, other_king, side) ? kNotOnMoveInCheck : nullptr;
}

bool ParseFenPosition(PlyState* state, int nwords, char** words, int keep_game_state, FenRefusal refusal) {
  SearchContext* ctx = search_context;
  BoardState& b = ctx->current_board;
  int8_t board[64];
  // Without any words the board stays empty, and the call ends in the refusal for missing kings.
  if (!ReadPlacement(nwords > 0 ? words[0] : "", board)) return false;

  // A missing or unknown side is reported, and Black stays the side to move.
  int side = 0;
  if (nwords > 1 && words[1][0] == 'w')
    side = 1;
  else if (nwords > 1 && words[1][0] == 'b')
    side = 0;
  else
    PrintDirect("side to move is bad\n");

  int white_rights = 0, black_rights = 0;
  if (nwords > 2 && words[2][0] != '-') {
    for (const char* p = words[2]; *p; p++) {
      switch (*p) {
        case 'K': white_rights |= 1; break;
        case 'Q': white_rights |= 2; break;
        case 'k': black_rights |= 1; break;
        case 'q': black_rights |= 2; break;
        // Each bad letter is reported by itself; the rights read from the other letters are kept.
        default: PrintDirect("castling status is bad.\n");
      }
    }
  }

  // Zero is also the number of a1, but only targets on the third and sixth rank are accepted
  // below, so it can stand for none.
  int target = 0;
  if (nwords > 3 && words[3][0] != '-') {
    const char* w = words[3];
    if (w[0] >= 'a' && w[0] <= 'h' && w[1] >= '1' && w[1] <= '8')
      target = SquareAt(w[1] - '1', w[0] - 'a');
    else
      PrintDirect("enpassant status is bad.\n");
  }

  PlyState given{};
  given.white_castling = static_cast<int8_t>(white_rights);
  given.black_castling = static_cast<int8_t>(black_rights);
  if (target) {
    // For e6 (44) the black pawn must be on e5 (36); for e3 (20) the white pawn must be on e4
    // (28).
    const bool on_sixth = RankOf(target) == 5 && board[target - 8] == -kPawn;
    const bool on_third = RankOf(target) == 2 && board[target + 8] == kPawn;
    if (!on_sixth && !on_third) {
      PrintDirect("enpassant status is bad (must be on 3rd/6th rank only.\n");
    } else {
      // Only the side facing the double step can take it, and the pawn's path is empty.
      const int origin = on_sixth ? target + 8 : target - 8;
      // A target that fails here is dropped without a message. For e6 White must be on move, with
      // e6 and e7 both empty.
      if (side == (on_sixth ? 1 : 0) && !board[target] && !board[origin])
        given.ep_square = static_cast<uint8_t>(target);
    }
  }

  const bool keep_on_refusal = refusal == FenRefusal::kKeepPosition;
  // The check test works on the rebuilt live board, so the new position has to be installed before
  // it can be refused. These copies allow the way back.
  const BoardState kept_board = b;
  const PlyState kept_state = *state;
  const int kept_top = ctx->seen_keys_top;
  bool fell_back = false;
  const char* impossible = FindImpossibleMaterial(board);
  if (impossible || !CastlingMatchesBoard(given, board)) {
    PrintDirect(impossible ? impossible : "ERROR-- castling status does not match board position\n");
    if (keep_on_refusal) return false;
    side = FallBackToStartPosition(state);
    fell_back = true;
  } else {
    std::memcpy(b.board, board, sizeof board);
    *state = given;
  }

  // A double step in play sets the square only with an enemy pawn beside it. The same rule here,
  // applied before the rebuild, gives equal positions equal states.
  if (state->ep_square && !HasCapturerBeside(b.board, state->ep_square, side)) state->ep_square = 0;

  RebuildBoardState(state);

  // The side not to move may not stand in check.
  const int mover = fell_back || !keep_game_state ? side : wtm;
  // With `keep_game_state` the game's own wtm decides who is on move, not the side read from the
  // record, unless the start position was put in.
  const bool other_king_attacked = IsSquareUnderAttack(&b, mover ? b.black_king : b.white_king, mover) != 0;
  if (other_king_attacked && keep_on_refusal) {
    b = kept_board;
    *state = kept_state;
    ctx->seen_keys_top = kept_top;
    PrintForClass(kShowAlways, "%s", kNotOnMoveInCheck);
    return false;
  }
  if (log_stream) PrintBoardDiagram(log_stream, b);

  // The top is the index of the newest key, so zero means that one position is known.
  ctx->seen_keys_top = 0;
  ctx->seen_keys[0] = b.hash_key;
  state->reversible_plies = 0;

  if (!keep_game_state) {
    mate_score_seen = 0;
    std::memset(ctx->white_history, 0, sizeof ctx->white_history);
    std::memset(ctx->black_history, 0, sizeof ctx->black_history);
    std::memset(ctx->killer_pair, 0, sizeof ctx->killer_pair);
    saved_line.pathl = saved_line.found_depth = 0;
    ctx->ply_lines[0].pathl = ctx->ply_lines[0].found_depth = 0;
    moves_since_book = 0;
    lazy_margin = 200;
    positional_margin = 300;
    wtm = side;
  }
  // The start position brings its own side to move, which overrides even `keep_game_state`.
  if (fell_back) wtm = side;

  // Only kStartPosition reaches this branch, since the keeping mode has already returned.
  if (other_king_attacked) {
    PrintForClass(kShowAlways, "%s", kNotOnMoveInCheck);
    wtm = FallBackToStartPosition(state);
    return false;
  }
  return !fell_back;
}

std::string FormatPositionText(const SearchContext* ctx) {
  return FormatPositionText(ctx->current_board, ctx->ply_state[0], wtm);
}

std::string FormatPositionText(const BoardState& position, const PlyState& state, int side) {
  std::string text;
  const int8_t* board = position.board;
  for (int rank = 7; rank >= 0; rank--) {
    // Empty squares are counted and written as one digit before the next man or at the end of the
    // rank, so a lone white pawn on the e-file gives "4P3".
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      int code = board[SquareAt(rank, file)];
      if (code == 0) {
        empty++;
        continue;
      }
      if (empty) text += static_cast<char>('0' + empty);
      empty = 0;
      // The letters lie in pairs, White first: a white pawn (1) takes index 2, a black pawn (-1)
      // index 3.
      text += kPieceLetters[code > 0 ? code * 2 : -code * 2 + 1];
    }
    if (empty) text += static_cast<char>('0' + empty);
    if (rank > 0) text += '/';
  }
  text += side ? " w " : " b ";
  // Remembers where the rights begin, to tell later whether a letter was written. With neither
  // rights nor en-passant square the text ends in the space.
  size_t before = text.size();
  // A castling made in the search leaves a negative byte whose low bits are no rights; -2 & 2 is
  // 2, for one.
  if (HasCastlingRights(state.white_castling)) {
    if (state.white_castling & 1) text += 'K';
    if (state.white_castling & 2) text += 'Q';
  }
  if (HasCastlingRights(state.black_castling)) {
    if (state.black_castling & 1) text += 'k';
    if (state.black_castling & 2) text += 'q';
  }
  if (state.ep_square != 0) {
    if (text.size() == before) text += '-';
    text += ' ';
    text += static_cast<char>('a' + FileOf(state.ep_square));
    text += static_cast<char>('1' + RankOf(state.ep_square));
  }
  return text;
}
