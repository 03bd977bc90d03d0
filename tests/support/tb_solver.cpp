/*
 * Solves king and one man against king by working backwards from the mates, and turns the results
 * into table files for tests. White always holds the man. Solve values each position for both
 * sides to move, using already solved piece endings for a pawn's promotions, and SolveKingManKing
 * caches the result per man. BuildSolvedTbSide then maps the values through the catalogue's index
 * functions into bytes, which WriteSolvedTbFiles stores raw or compressed.
 */
#include "support/tb_solver.h"

#include <cstdlib>
#include <map>
#include <memory>

#include "core/types.h"
#include "support/tb_encoder.h"
#include "tablebase/catalogue.h"

namespace {

constexpr int kKeys = 64 * 64 * 64;
constexpr int kWhite = 0, kBlack = 1;
// Marks a legal position not yet decided. Solve turns those that remain into draws at the end.
constexpr int kUnknown = -1;

// Kings on 4 and 60 with the man on 12 give (4 * 64 + 60) * 64 + 12 = 20236. Dividing by 4096, by
// 64 modulo 64, and taking modulo 64 gets the three back.
int Key(int wk, int bk, int man) { return (wk * 64 + bk) * 64 + man; }
bool IsNextTo(int a, int b) {
  return a != b && std::abs(FileOf(a) - FileOf(b)) <= 1 && std::abs(RankOf(a) - RankOf(b)) <= 1;
}
bool IsOnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

constexpr int kKnightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int kKingSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr int kDiagonalSteps[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
constexpr int kStraightSteps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};

// A short list of squares or keys in a fixed array.
struct SquareList {
  int count = 0;
  // The longest use is a king's 8 steps plus a queen's 27 moves, 35 in all.
  int squares[48];
  void Add(int s) { squares[count++] = s; }
  const int* begin() const { return squares; }
  const int* end() const { return squares + count; }
};

// The solver's own geometry: king steps, and the squares strictly between two squares
// on one line (bit s for square s) with the kind of line.
struct Geometry {
  SquareList king_steps[64];
  uint64_t between[64][64];
  uint8_t line[64][64];  // 0 none, 1 rank or file, 2 diagonal
  Geometry() {
    for (int s = 0; s < 64; s++) {
      for (const auto& step : kKingSteps)
        if (IsOnBoard(FileOf(s) + step[0], RankOf(s) + step[1]))
          king_steps[s].Add(SquareAt(RankOf(s) + step[1], FileOf(s) + step[0]));
      // Pairs that share no line keep 0 in both tables.
      for (int t = 0; t < 64; t++) between[s][t] = 0, line[s][t] = 0;
      for (int d = 0; d < 8; d++) {
        const int* step = d < 4 ? kStraightSteps[d] : kDiagonalSteps[d - 4];
        uint64_t passed = 0;
        for (int f = FileOf(s) + step[0], r = RankOf(s) + step[1]; IsOnBoard(f, r);
             f += step[0], r += step[1]) {
          // Stored before the current square is added, so both ends are left out. From a1 to d1
          // the mask is 6, for b1 and c1.
          between[s][SquareAt(r, f)] = passed;
          line[s][SquareAt(r, f)] = d < 4 ? 1 : 2;
          passed |= uint64_t{1} << SquareAt(r, f);
        }
      }
    }
  }
};
const Geometry& geometry() {
  static const Geometry g;
  return g;
}

// Whether a White man on `from` attacks `target` with `blocker` (a king) on the board.
bool IsAttackedBy(int man, int from, int target, int blocker) {
  const int df = FileOf(target) - FileOf(from), dr = RankOf(target) - RankOf(from);
  switch (man) {
    // Pawns attack upward only, as the man is White's.
    case kPawn: return dr == 1 && (df == 1 || df == -1);
    case kKnight: return (std::abs(df) == 1 && std::abs(dr) == 2) || (std::abs(df) == 2 && std::abs(dr) == 1);
    default: break;
  }
  const int kind = geometry().line[from][target];
  const bool along = man == kQueen ? kind != 0 : kind == (man == kRook ? 1 : 2);
  // The shift binds before the &, so this reads the single bit of the blocker's square.
  return along && !(geometry().between[from][target] >> blocker & 1);
}

// Squares a piece on `from` moves to, its rays stopped by (and excluding) the kings.
SquareList ListPieceMoves(int man, int from, int block1, int block2) {
  // These moves work in both directions, so ListWhitePredecessors uses the same list to take a
  // move back. A pawn gets an empty list.
  SquareList list;
  auto add_steps = [&](const int(*steps)[2], int count, bool slide) {
    for (int i = 0; i < count; i++) {
      for (int f = FileOf(from) + steps[i][0], r = RankOf(from) + steps[i][1]; IsOnBoard(f, r);
           f += steps[i][0], r += steps[i][1]) {
        const int s = SquareAt(r, f);
        if (s == block1 || s == block2) break;
        list.Add(s);
        if (!slide) break;
      }
    }
  };
  if (man == kKnight) add_steps(kKnightSteps, 8, false);
  if (man == kBishop || man == kQueen) add_steps(kDiagonalSteps, 4, true);
  if (man == kRook || man == kQueen) add_steps(kStraightSteps, 4, true);
  return list;
}

const SquareList& ListKingSteps(int from) { return geometry().king_steps[from]; }

struct Ending {
  int man;
  // Points into the endings cached by SolveKingManKing, which must be solved before a pawn ending
  // reads them.
  const SolvedEnding* promotions[8] = {};  // by promoted piece code, for a pawn
  SolvedEnding solved;
  std::vector<int> black_moves_left;  // per Black-to-move key: moves not yet shown to lose; -2 has an escape

  bool IsLegal(int side, int wk, int bk, int man_square) const {
    if (wk == bk || wk == man_square || bk == man_square || IsNextTo(wk, bk)) return false;
    if (man == kPawn && (RankOf(man_square) == 0 || RankOf(man_square) == 7)) return false;
    // With White to move, Black may not already be in check. With Black to move, check is allowed.
    return side == kBlack || !IsAttackedBy(man, man_square, bk, wk);
  }

  // White's moves: the positions after them (Black to move) and, for promotions, the
  // value of the promoted ending's position.
  void ListWhiteMoves(int wk, int bk, int m, std::vector<int>* keys, std::vector<int32_t>* promoted) const {
    for (int t : ListKingSteps(wk))
      if (t != m && t != bk && !IsNextTo(t, bk)) keys->push_back(Key(t, bk, m));
    if (man != kPawn) {
      for (int t : ListPieceMoves(man, m, wk, bk)) keys->push_back(Key(wk, bk, t));
      return;
    }
    std::vector<int> pushes;
    if (m + 8 != wk && m + 8 != bk) {
      pushes.push_back(m + 8);
      // Nested in the single step's test, so a double step also needs the square in front to be
      // empty.
      if (RankOf(m) == 1 && m + 16 != wk && m + 16 != bk) pushes.push_back(m + 16);
    }
    for (int t : pushes) {
      if (RankOf(t) < 7) {
        keys->push_back(Key(wk, bk, t));
        continue;
      }
      // The promoted position has Black to move, so a negative value here is good for White.
      for (int piece : {kQueen, kRook, kBishop, kKnight})
        promoted->push_back(promotions[piece]->Value(kBlack, wk, bk, t));
    }
  }

  // Black's legal moves; *escape when one takes the man.
  int CountBlackMoves(int wk, int bk, int m, bool* escape) const {
    int count = 0;
    *escape = false;
    for (int t : ListKingSteps(bk)) {
      // Comes before the capture test, so a man guarded by its king does not count as an escape.
      if (t == wk || IsNextTo(t, wk)) continue;
      if (t == m) {
        *escape = true;
        count++;
        continue;
      }
      // The king's old square does not block, so stepping straight back along a rook's line is
      // still attacked.
      if (!IsAttackedBy(man, m, t, wk)) count++;
    }
    return count;
  }

  // White-to-move positions from which a White move leads to (wk, bk, m), Black to move.
  SquareList ListWhitePredecessors(int wk, int bk, int m) const {
    SquareList keys;
    // IsLegal drops predecessors in which Black would already have been in check with White to
    // move.
    for (int f : ListKingSteps(wk))
      if (f != m && f != bk && !IsNextTo(f, bk) && IsLegal(kWhite, f, bk, m)) keys.Add(Key(f, bk, m));
    if (man == kPawn) {
      if (RankOf(m) >= 2 && m - 8 != wk && m - 8 != bk && IsLegal(kWhite, wk, bk, m - 8))
        keys.Add(Key(wk, bk, m - 8));
      // A pawn on the fourth rank may have come from the second, if both squares behind it are
      // free.
      if (RankOf(m) == 3 && m - 8 != wk && m - 8 != bk && m - 16 != wk && m - 16 != bk &&
          IsLegal(kWhite, wk, bk, m - 16))
        keys.Add(Key(wk, bk, m - 16));
      return keys;
    }
    for (int f : ListPieceMoves(man, m, wk, bk))
      if (IsLegal(kWhite, wk, bk, f)) keys.Add(Key(wk, bk, f));
    return keys;
  }

  // Values count moves to mate: a White win in n is 32767 - n, and a Black loss after k is -32766
  // + k. Mate on the board is thus -32766, and mate in one is 32766.
  void Solve() {
    solved.man = man;
    for (auto& v : solved.values) v.assign(kKeys, kSolverNoPosition);
    black_moves_left.assign(kKeys, 0);
    std::map<int, std::vector<int>> black_lost;     // moves k -> Black-to-move keys mated after k
    std::map<int, std::vector<int>> white_pending;  // n -> White-to-move keys winning in n by promotion
    for (int wk = 0; wk < 64; wk++)
      for (int bk = 0; bk < 64; bk++)
        for (int m = 0; m < 64; m++) {
          const int key = Key(wk, bk, m);
          if (IsLegal(kBlack, wk, bk, m)) {
            solved.values[kBlack][key] = kUnknown;
            bool escape = false;
            int count = CountBlackMoves(wk, bk, m, &escape);
            black_moves_left[key] = escape ? -2 : count;
            // No moves means mate if the king is attacked and stalemate, a draw, if not. The mates
            // seed round 1.
            if (count == 0) {
              bool mated = IsAttackedBy(man, m, bk, wk);
              solved.values[kBlack][key] = mated ? -32766 : 0;
              if (mated) black_lost[0].push_back(key);
            }
          }
          if (IsLegal(kWhite, wk, bk, m)) {
            solved.values[kWhite][key] = kUnknown;
            // Promotion leads into another ending, which the backward steps cannot reach, so those
            // wins are computed here and queued for their round.
            if (man != kPawn || RankOf(m) != 6) continue;
            std::vector<int> keys;
            std::vector<int32_t> promoted;
            ListWhiteMoves(wk, bk, m, &keys, &promoted);
            int best = 0;
            // Takes the fastest promotion win: a Black loss after 9 moves has value -32757 and
            // gives a win in 10. Zero stands for no win found.
            for (int32_t v : promoted)
              if (v < 0 && v != kUnknown && (best == 0 || v + 32766 + 1 < best)) best = v + 32766 + 1;
            if (best) white_pending[best].push_back(key);
          }
        }
    // Rounds go in rising n, so the first value a position receives is its shortest win, and later
    // finds are ignored.
    for (int n = 1; !black_lost.empty() || !white_pending.empty(); n++) {
      std::vector<int> won;
      auto lost = black_lost.find(n - 1);
      if (lost != black_lost.end()) {
        for (int key : lost->second)
          for (int w : ListWhitePredecessors(key / 4096, key / 64 % 64, key % 64))
            if (solved.values[kWhite][w] == kUnknown) solved.values[kWhite][w] = 32767 - n, won.push_back(w);
        black_lost.erase(lost);
      }
      auto pending = white_pending.find(n);
      if (pending != white_pending.end()) {
        for (int w : pending->second)
          if (solved.values[kWhite][w] == kUnknown) solved.values[kWhite][w] = 32767 - n, won.push_back(w);
        white_pending.erase(pending);
      }
      // Steps the Black king back from each newly won position to the positions that could have
      // led there.
      for (int w : won) {
        const int wk = w / 4096, bk = w / 64 % 64, m = w % 64;
        for (int f : ListKingSteps(bk)) {
          const int b = Key(wk, f, m);
          // Illegal positions fail the kUnknown test as well, as they hold kSolverNoPosition. A
          // negative count marks an escape, so the position cannot be lost.
          if (f == wk || f == m || solved.values[kBlack][b] != kUnknown || black_moves_left[b] < 0) continue;
          // Black loses once the last remaining move is refuted, and the rising rounds make that
          // the longest defence. If it falls in round 3, the value is -32763, and round 4 looks at
          // White's moves into it.
          if (--black_moves_left[b] == 0) solved.values[kBlack][b] = -32766 + n, black_lost[n].push_back(b);
        }
      }
    }
    for (auto& v : solved.values)
      for (int32_t& value : v)
        if (value == kUnknown) value = 0;
  }
};

}  // namespace

// A pawn solves the four pieces first, and those do not recurse further. The endings live behind
// unique_ptr in a static map, so returned references and promotion pointers stay valid as the map
// grows.
const SolvedEnding& SolveKingManKing(int man) {
  static std::map<int, std::unique_ptr<Ending>> solved;
  auto found = solved.find(man);
  if (found != solved.end()) return found->second->solved;
  auto ending = std::make_unique<Ending>();
  ending->man = man;
  if (man == kPawn)
    for (int piece : {kKnight, kBishop, kRook, kQueen}) ending->promotions[piece] = &SolveKingManKing(piece);
  ending->Solve();
  return solved.emplace(man, std::move(ending)).first->second->solved;
}

std::vector<int> ListSolverSuccessors(int man, int side, int key) {
  Ending ending;
  ending.man = man;
  const int wk = key / 4096, bk = key / 64 % 64, m = key % 64;
  std::vector<int> keys;
  if (side == kWhite) {
    std::vector<int32_t> promoted;
    // A pawn on the seventh rank gives an empty list, king moves included: its promotions have no
    // key in this ending, and the local Ending has no promotion tables to read.
    if (man != kPawn || RankOf(m) < 6) ending.ListWhiteMoves(wk, bk, m, &keys, &promoted);
    return keys;
  }
  // Capturing the man is left out, since no key describes two bare kings.
  for (int t : ListKingSteps(bk))
    if (t != wk && t != m && !IsNextTo(t, wk) && !IsAttackedBy(man, m, t, wk)) keys.push_back(Key(wk, t, m));
  return keys;
}

// Counted in moves, and 0 when the side has no win.
int FindLongestWin(const SolvedEnding& ending, int side) {
  int longest = 0;
  for (int32_t v : ending.values[side])
    if (v > 0 && v != kSolverNoPosition && 32767 - v > longest) longest = 32767 - v;
  return longest;
}

// Shifts values by 32640 towards zero, so a win in 20 (32747) becomes 107 and a loss after 20
// (-32746) becomes -106. The values 32640 and -32640 would land on 0, the draw code, and get -128
// and -127 instead.
int8_t EncodeTbValueByte(int32_t value) {
  if (value == 0) return 0;
  if (value == 32767) return 127;
  if (value == 32640) return -128;
  if (value == -32640) return -127;
  return static_cast<int8_t>(value > 0 ? value - 32640 : value + 32640);
}

std::vector<uint8_t> BuildSolvedTbSide(int table, int side) {
  static constexpr int kManOfTable[6] = {0, kPawn, kKnight, kBishop, kRook, kQueen};
  const SolvedEnding& ending = SolveKingManKing(kManOfTable[table]);
  BuildTbIndexTables();
  const TableDescriptor& t = tb_catalogue[table];
  // Entries that no legal position reaches keep 127. The solver does not produce that byte itself,
  // as its fastest win is 32766, which becomes 126.
  std::vector<uint8_t> bytes(static_cast<size_t>(t.stored_entries[side]), 127);
  std::vector<bool> set(bytes.size(), false);
  for (int wk = 0; wk < 64; wk++)
    for (int bk = 0; bk < 64; bk++)
      for (int m = 0; m < 64; m++) {
        const int32_t value = ending.Value(side, wk, bk, m);
        if (value == kSolverNoPosition) continue;
        TbPieceList white{}, black{};
        white.king = wk;
        black.king = bk;
        // Lines up with kManOfTable, so the table number picks both the solved man and the list
        // slot.
        int32_t* slot[6] = {nullptr, white.pawns, white.knights, white.bishops, white.rooks, white.queens};
        slot[table][0] = m;
        const uint64_t index = t.index_fn[side](white, black, 127, 0);
        if (index >= bytes.size()) return {};
        const uint8_t byte = static_cast<uint8_t>(EncodeTbValueByte(value));
        // Several positions may share an index, and they must agree on the value. A conflict, like
        // an index out of range, gives an empty result, which the writer below treats as failure.
        if (set[index] && bytes[index] != byte) return {};
        bytes[index] = byte;
        set[index] = true;
      }
  return bytes;
}

// Bit 0 of `sides` selects side 0 and bit 1 side 1, so 3 writes both. Stops at the first failure
// and leaves the files already written in place.
bool WriteSolvedTbFiles(const std::string& dir, bool compressed, int sides) {
  for (int table = 1; table <= 5; table++)
    for (int side = 0; side < 2; side++) {
      if (!(sides & (1 << side))) continue;
      std::vector<uint8_t> bytes = BuildSolvedTbSide(table, side);
      if (bytes.empty()) return false;
      // Side 0 gets ".nbw" and side 1 ".nbb", and compressed files add ".emd" to that.
      std::string name = dir + "/" + tb_catalogue[table].signature + (side ? ".nbb" : ".nbw");
      if (!WriteTbFileBytes(compressed ? name + ".emd" : name, compressed ? EncodeTbFile(bytes) : bytes))
        return false;
    }
  return true;
}
