/*
 * Turns move text into packed moves and back by trial against the moves the position offers, so no
 * parser needs chess rules of its own. Both parsers copy the caller's ply state to the scratch
 * ply, gather candidates, drop those that disagree with the text and accept a result when exactly
 * one remains. The SAN parser hands plain four-character coordinate text to the coordinate parser.
 * The writer runs the other way: it offers short spellings to the SAN parser until one is
 * accepted, then plays the move to choose the check or mate mark. Trial moves change the shared
 * current board, so each one is taken back before the next.
 */
#include "core/notation.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/attacks.h"
#include "core/context.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/printer.h"
#include "core/settings.h"

PackedMove pondering_legal_moves[256];
int pondering_legal_count = 0;

namespace {

// Indexed by piece code * 2, with the lower-case letter second: 'R' is at 12 and 'r' at 13, and
// both halve to 6, kRook. The blanks fill codes 0 and 4, which have no piece.
constexpr char kPieceCodeLetters[] = "  PpNnKk  BbRrQq";
// Used for membership only, not for codes. Lower-case 'b' is left out on purpose of the b-file: in
// "bxc3" it has to be read as the origin file, not as a bishop.
constexpr char kSanPieceLetters[] = "  PpNnBBRrQqKk";
// Indexed directly by piece code, so kBishop (5) gives 'B'; code 4 is blank.
constexpr char kWrittenLetters[] = " PNK BRQ";

// Piece code of a letter through the code table; -1 for a character that names none.
int PieceCodeOfLetter(char c) {
  // strchr also finds the terminating zero, which would give index 16 and the false code 8.
  if (c == '\0') return -1;
  const char* p = std::strchr(kPieceCodeLetters, c);
  return p ? static_cast<int>(p - kPieceCodeLetters) / 2 : -1;
}

bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }

bool KingAttacked(const SearchContext* ctx, int side) {
  const BoardState& b = ctx->current_board;
  return IsSquareUnderAttack(&b, side ? b.white_king : b.black_king, !side) != 0;
}

// Candidates at scratch ply 65: generated moves, or the saved ponder list.
int CollectCandidates(SearchContext* ctx, int wtm, int use_ponder_list, PackedMove* out) {
  // Entries that are 0 are skipped, so the result can be shorter than the saved list. The
  // generated branch needs ply_state[65] filled by the caller first, and its moves may still leave
  // the king attacked.
  if (use_ponder_list) {
    int n = 0;
    for (int i = 0; i < pondering_legal_count && n < 256; i++)
      if (pondering_legal_moves[i]) out[n++] = pondering_legal_moves[i];
    return n;
  }
  PackedMove* end = ListCaptureMoves(ctx, kScratchPly, wtm, out);
  end = ListQuietMoves(ctx, kScratchPly, wtm, end);
  return static_cast<int>(end - out);
}

// Plays a candidate at ply 65: 1 when it keeps the mover's king safe and, when
// `needs_check`, attacks the enemy king.
bool PassesPlayTest(SearchContext* ctx, PackedMove move, int wtm, bool needs_check) {
  // Playing at ply 65 writes ply_state[66] and changes the current board; both king tests read
  // that board, so they must come before the retraction.
  ApplyMove(ctx, kScratchPly, move, wtm);
  bool ok = !KingAttacked(ctx, wtm) && (!needs_check || KingAttacked(ctx, !wtm));
  RetractMove(ctx, kScratchPly, move, wtm);
  return ok;
}

// Takes apart a coordinate text: two squares, a promotion piece (its letter, alone or
// after "="; -1 for a character that names none), then a check or mate mark as the
// move writer appends it ("e6e7+", "e7e8=Q#"). "+" asks for a check, "#" is not tested.
// Answers the text after these, or null when the text does not begin with two squares.
const char* ReadCoordinateText(const char* text, int* from, int* to, int* promote, bool* needs_check) {
  // The tests run left to right and stop at the first failure, so a text shorter than four
  // characters is not read past its terminator.
  if (!IsFile(text[0]) || !IsRank(text[1]) || !IsFile(text[2]) || !IsRank(text[3])) return nullptr;
  *from = SquareAt(text[1] - '1', text[0] - 'a');
  *to = SquareAt(text[3] - '1', text[2] - 'a');
  const char* p = text + 4;
  if (*p == '=') {
    *promote = PieceCodeOfLetter(p[1]);
    // A text ending in "=" advances by one only, to stay on the terminator; its promotion is then
    // -1, which the caller rejects.
    p += p[1] ? 2 : 1;
  } else if (*p != '\0' && *p != ' ' && *p != '+' && *p != '#') {
    *promote = PieceCodeOfLetter(*p++);
  }
  if (*p == '+') *needs_check = true;
  if (*p == '+' || *p == '#') p++;
  return p;
}

}  // namespace

PackedMove ParseSanMove(SearchContext* ctx, const char* text, int ply, int wtm, int silent,
                        int use_ponder_list) {
  if (!text || !text[0]) return 0;
  if (IsFile(text[0]) && IsRank(text[1]) && IsFile(text[2]) && IsRank(text[3]))
    return ParseCoordinateMove(ctx, text, ply, wtm, silent, use_ponder_list);
  // Candidates are generated and played at ply 65, so it needs this position's state first.
  ctx->ply_state[kScratchPly] = ctx->ply_state[ply];
  std::string work(text);
  if (size_t hash = work.find('#'); hash != std::string::npos) work.resize(hash);

  int piece = 0, from_file = -1, from_rank = -1, to_file = -1, to_rank = -1, promote = 0;
  int castle_to = -1;
  bool needs_check = false, needs_capture = false, unrecognisable = false;

  // Castling is compared as a whole word before anything is cut off, because the peeling below
  // would not understand its dashes. A "+" is accepted here but not tested.
  static const char* const kShort[] = {"o-o", "o-o+", "O-O", "O-O+", "0-0", "0-0+"};
  static const char* const kLong[] = {"o-o-o", "o-o-o+", "O-O-O", "O-O-O+", "0-0-0", "0-0-0+"};
  if (work[0] == 'o' || work[0] == 'O' || work[0] == '0') {
    for (const char* c : kShort)
      if (work == c) castle_to = wtm ? G1 : G8;
    for (const char* c : kLong)
      if (work == c) castle_to = wtm ? C1 : C8;
  }

  if (castle_to < 0) {
    // "bb5" is taken as a bishop move to b5. Without this, the first 'b' would be an origin file
    // and the text would mean a pawn move on the b-file.
    if (work.size() >= 2 && work[0] == 'b' && work[1] == 'b') work[0] = 'B';
    // Suffixes go from the outside in: "e8=Q+" loses "+", then "=Q", which leaves the destination
    // at the end of the text.
    if (size_t plus = work.find('+'); plus != std::string::npos) {
      work.resize(plus);
      needs_check = true;
    }
    if (size_t equals = work.find('='); equals != std::string::npos) {
      // A missing or unknown piece gives -1, which matches no candidate; 0 means that no promotion
      // was written.
      promote = equals + 1 < work.size() ? PieceCodeOfLetter(work[equals + 1]) : -1;
      work.resize(equals);
    }
    // The destination is peeled from the back, since what precedes it varies. "Nbd7" gives rank
    // index 6 and file index 3 and leaves "Nb": a knight from the b-file. Either half may be
    // absent and then does not filter.
    if (!work.empty() && IsRank(work.back())) {
      to_rank = work.back() - '1';
      work.pop_back();
    }
    if (!work.empty() && IsFile(work.back())) {
      to_file = work.back() - 'a';
      work.pop_back();
    }
    if (work.empty()) {
      piece = kPawn;
    } else {
      if (std::strchr(kSanPieceLetters, work[0])) {
        piece = PieceCodeOfLetter(work[0]);
        work.erase(0, 1);
      } else {
        piece = kPawn;
      }
      if (!work.empty() && work.back() == 'x') {
        needs_capture = true;
        work.pop_back();
      } else if (!work.empty() && work.back() == '-') {
        work.pop_back();  // the long form's separator: e2-e4, Ng1-f3
      }
      // What is left is the origin: a file, a rank, or both; any other text (an
      // off-board square such as e9e9 or c283) names no move.
      if (work.size() == 1 && IsFile(work[0])) {
        from_file = work[0] - 'a';
      } else if (work.size() == 1 && IsRank(work[0])) {
        from_rank = work[0] - '1';
      } else if (work.size() == 2 && IsFile(work[0]) && IsRank(work[1])) {
        from_file = work[0] - 'a';
        from_rank = work[1] - '1';
      } else if (!work.empty()) {
        unrecognisable = true;
      }
    }
  }

  PackedMove candidates[256];
  int n = CollectCandidates(ctx, wtm, use_ponder_list, candidates);
  int kept = 0;
  for (int i = 0; i < n; i++) {
    PackedMove m = candidates[i];
    if (unrecognisable) break;
    if (castle_to >= 0) {
      if (MoveFrom(m) != (wtm ? E1 : E8) || MoveTo(m) != castle_to || MovePiece(m) != kKing) continue;
    } else {
      if (MovePiece(m) != piece) continue;
      if (from_file >= 0 && FileOf(MoveFrom(m)) != from_file) continue;
      if (from_rank >= 0 && RankOf(MoveFrom(m)) != from_rank) continue;
      if (to_file >= 0 && FileOf(MoveTo(m)) != to_file) continue;
      if (to_rank >= 0 && RankOf(MoveTo(m)) != to_rank) continue;
      // With no piece written, every promotion passes, so a bare "e8" for a promoting pawn stays
      // ambiguous.
      if (promote && MovePromote(m) != promote) continue;
      if (needs_capture && !MoveCaptured(m)) continue;
    }
    // Saved ponder moves belong to another position than the current board, so they are not played
    // here; a written "+" is therefore not checked for them.
    if (!use_ponder_list && !PassesPlayTest(ctx, m, wtm, needs_check && castle_to < 0)) continue;
    // Survivors are packed into the front of the same array; kept never exceeds i, so no unread
    // candidate is overwritten.
    candidates[kept++] = m;
  }
  if (kept == 1) return candidates[0];
  if (!silent) {
    if (unrecognisable)
      PrintForClass(kShowAlways, "Illegal move (unrecognizable): %s\n", text);
    else if (kept > 1)
      PrintForClass(kShowAlways, "Illegal move (ambiguous): %s\n", text);
    else
      PrintForClass(kShowAlways, "Illegal move: %s\n", text);
  }
  return 0;
}

PackedMove ParseCoordinateMove(SearchContext* ctx, const char* text, int ply, int wtm, int silent,
                               int use_ponder_list) {
  if (!text || !text[0]) return 0;
  ctx->ply_state[kScratchPly] = ctx->ply_state[ply];
  int kept = 0;
  PackedMove found = 0;
  int from = -1, to = -1, promote = 0;
  bool needs_check = false;
  const char* rest = ReadCoordinateText(text, &from, &to, &promote, &needs_check);
  // A text with more after the move, or with no piece after it, names none.
  if (rest && (*rest == '\0' || *rest == ' ') && promote >= 0) {
    PackedMove candidates[256];
    int n = CollectCandidates(ctx, wtm, use_ponder_list, candidates);
    for (int i = 0; i < n; i++) {
      PackedMove m = candidates[i];
      // The promotion must match exactly, 0 included: "e7e8" does not select a queen promotion.
      // Castling is written as the king's move, such as "e1g1".
      if (MoveFrom(m) != from || MoveTo(m) != to || MovePromote(m) != promote) continue;
      if (!use_ponder_list && !PassesPlayTest(ctx, m, wtm, needs_check)) continue;
      found = m;
      kept++;
    }
  }
  if (kept == 1) return found;
  if (!silent) PrintForClass(kShowAlways, "Illegal move: %s\n", text);
  return 0;
}

const char* FormatMoveText(SearchContext* ctx, PackedMove move, int ply, int wtm) {
  static char text[32];
  if (!move) {
    std::snprintf(text, sizeof text, "null");
    return text;
  }
  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  const bool capture = MoveCaptured(move) != 0;
  auto square = [](int s) {
    return std::string{static_cast<char>('a' + FileOf(s)), static_cast<char>('1' + RankOf(s))};
  };
  std::string result;
  // A king's ordinary step changes the square number by 1, 7, 8 or 9, so a difference of 2
  // identifies castling.
  if (piece == kKing && (to - from == 2 || from - to == 2)) {
    result = FileOf(to) == 6 ? "O-O" : "O-O-O";
  } else {
    const std::string letter = piece == kPawn ? "" : std::string(1, kWrittenLetters[piece]);
    const std::string x = capture ? "x" : "";
    const std::string promotion =
        MovePromote(move) ? std::string("=") + kWrittenLetters[MovePromote(move)] : "";
    const std::string destination = square(to) + promotion;
    // The full form is the fallback when no shorter spelling is accepted.
    result = letter + square(from) + x + destination;
    if (!long_algebraic_output) {
      std::string tries[3];
      int count = 0;
      if (piece != kPawn) {
        // Spellings are tried from short to long. With rooks on a1 and a5 both able to reach a3,
        // "Ra3" and "Raa3" are ambiguous and "R1a3" is chosen for the first.
        tries[count++] = letter + x + destination;
        tries[count++] = letter + square(from)[0] + x + destination;
        tries[count++] = letter + square(from)[1] + x + destination;
      } else if (!capture) {
        tries[count++] = destination;
      } else {
        tries[count++] = square(from)[0] + x + destination;
      }
      for (int i = 0; i < count; i++)
        if (ParseSanMove(ctx, tries[i].c_str(), ply, wtm, 1, 0)) {
          result = tries[i];
          break;
        }
    }
  }

  // Copied again because castling and long output reach this point without having called the
  // parser.
  ctx->ply_state[kScratchPly] = ctx->ply_state[ply];
  ApplyMove(ctx, kScratchPly, move, wtm);
  if (KingAttacked(ctx, !wtm)) {
    PackedMove* scratch = ctx->move_pool + kMovePoolScratch;
    // The evasion generator is valid only for a side in check, hence the test above. It reads the
    // state ApplyMove wrote at ply 66, and an unmoved end pointer means no reply exists, which is
    // mate.
    result += ListEvasionMoves(ctx, kScratchPly + 1, !wtm, scratch) == scratch ? "#" : "+";
  }
  RetractMove(ctx, kScratchPly, move, wtm);
  std::snprintf(text, sizeof text, "%s", result.c_str());
  return text;
}
