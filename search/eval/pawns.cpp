/*
 * Scores pawns in three steps that share the pawn entry in the context. ScorePawnStructure
 * computes what depends on pawns alone, or takes it from the pawn table, and leaves file sets,
 * shelter counts and flags in that entry. ScorePassers and ScorePawnRaces then add what depends on
 * kings, pieces and the side to move, so they need the entry of the same position to be in place
 * first. Results are in White's view, and the templates handle each colour through relative ranks.
 */
#include "search/eval/pawns.h"

#include "core/attacks.h"
#include "core/bits.h"
#include "core/board.h"
#include "core/context.h"
#include "core/masks.h"
#include "core/settings.h"
#include "core/side.h"
#include "search/eval/king.h"
#include "search/eval/material.h"
#include "search/eval/terms.h"
#include "search/hash.h"
#include "search/iterate.h"

namespace {

// Squares a side's pawns can walk to: each pawn's square and the squares ahead while
// they are free of pawns and not attacked by more enemy pawns than own pawns defend.
template <int kIsWhite>
Bitboard CollectAdvancePaths(const BoardState* pos, Bitboard pawn_union) {
  using S = Side<kIsWhite>;
  Bitboard paths = 0;
  for (Bitboard pawns = S::Pawns(*pos); pawns; pawns &= pawns - 1) {
    int square = FindHighestSquare(pawns & (0 - pawns));
    // A pawn on its seventh rank adds no squares, not even its own.
    if (S::RelativeRank(square) == 6) continue;
    for (;;) {
      // The pawn's own square is included even when it is attacked. An unhindered pawn on e2
      // yields e2 to e6, since the walk ends on the sixth rank.
      paths |= square_bit[square];
      if (S::RelativeRank(square) >= 5) break;
      int next = square + S::kForward;
      if (pawn_union & square_bit[next]) break;
      // Own pawns are counted where they stand now. One attacker against one defender lets the
      // walk go on, two against one stop it.
      if (CountBits(S::EnemyPawnAttackers(*pos, next)) >
          CountBits(S::PawnDefenderSquares(next) & S::Pawns(*pos)))
        break;
      square = next;
    }
  }
  return paths;
}

// Per-side tallies of the pawn loop.
struct PawnTally {
  // Pawns counted in isolated_open are counted here as well, so an isolated pawn without an enemy
  // pawn ahead on its file pays from both penalty tables.
  int isolated = 0;
  int isolated_open = 0;
  int mobile = 0;
  uint8_t files = 0;
  uint8_t passers = 0;
  uint8_t candidates = 0;
  bool guarded_passer = false;
};

// Can the most advanced own pawn on file g behind the pawn on `square` come up beside it?
template <int kIsWhite>
bool CanComeUpBeside(const BoardState* pos, Bitboard pawn_union, int square, int file) {
  using S = Side<kIsWhite>;
  // Callers pass the files on both sides of the pawn, so an a- or h-pawn asks for a file off the
  // board.
  if (file < 0 || file > 7) return false;
  Bitboard behind = S::Pawns(*pos) & file_squares[file] & ~S::RanksOnward(RankOf(square));
  if (!behind) return false;
  int from = S::MostAdvanced(behind);
  // Stops one rank short of the pawn, because a neighbour diagonally behind already guards it. For
  // a pawn on e4 and a helper on d2 the squares d2 and d3 are tested.
  for (int t = from; S::RelativeRank(t) < S::RelativeRank(square); t += S::kForward) {
    if (t != from && (pawn_union & square_bit[t])) return false;
    // A single enemy pawn attacking a square of the walk is enough to fail, the helper's starting
    // square included.
    if (S::EnemyPawnAttackers(*pos, t)) return false;
  }
  return true;
}

// One pawn's terms (steps of the structure walk), added for White, subtracted for Black.
template <int kIsWhite>
int ScoreOnePawn(const BoardState* pos, Bitboard pawn_union, Bitboard own_paths, int square, PawnTally* tally,
                 PawnCacheEntry* entry) {
  using S = Side<kIsWhite>;
  const Bitboard own = S::Pawns(*pos), enemy = S::Enemy::Pawns(*pos);
  const int file = FileOf(square), own_rank = S::RelativeRank(square);
  int score = 0;

  tally->files |= FileBit(file);
  // Both colours clear bits in the same entry, which starts at 0xFF, so the bits left at the end
  // are files without any pawn.
  entry->pawnless_files &= static_cast<uint8_t>(~FileBit(file));
  score += kIsWhite ? pawn_square_table[square] : black_pawn_square_table[square];

  if (!(adjacent_files_of[square] & own)) {
    // Isolated pawns are only counted here; ScorePawnStructure charges them by total. They skip
    // the mobility, weakness, doubled and duo terms below.
    tally->isolated++;
    if (!(S::AheadOnFile(square) & enemy)) tally->isolated_open++;
  } else {
    // Mobility: can the pawn walk up to three squares without being held?
    bool mobile = true;
    int t = square;
    // The rank limit keeps the square ahead on the board.
    for (int step = 0; step < 3 && S::RelativeRank(t) <= 6; step++) {
      int attackers = CountBits(S::EnemyPawnAttackers(*pos, t));
      // Counts squares on the advance paths from which an own pawn could guard t, so these are
      // possible defenders, not only present ones.
      int path_defenders = CountBits(S::PawnDefenderSquares(t) & own_paths);
      // Held only when the attackers outnumber the possible defenders by two: two against none is
      // held, one against none is not.
      if (attackers - path_defenders > 1) {
        mobile = false;
        break;
      }
      // Contact with an enemy pawn ends the walk with the pawn still mobile, since it can be
      // exchanged there.
      if (attackers > 0) break;
      if (pawn_union & square_bit[t + S::kForward]) {
        mobile = false;
        break;
      }
      t += S::kForward;
    }
    if (mobile) tally->mobile++;

    // Weak: cannot advance safely and no neighbour can come up to guard it.
    if (!(S::AheadOnFile(square) & enemy) &&
        CountBits(S::PawnDefenderSquares(square) & own) <= CountBits(S::EnemyPawnAttackers(*pos, square))) {
      // The pawn is already no better defended than attacked; now the square ahead must be
      // attacked at least as often as it is guarded.
      int front = square + S::kForward;
      int front_attackers = CountBits(S::EnemyPawnAttackers(*pos, front));
      int front_defenders = CountBits(S::PawnDefenderSquares(front) & own);
      if (front_attackers != 0 && front_attackers >= front_defenders) {
        // Two attackers and no defender give 3 and the larger case; one against one gives 1, one
        // against none gives 2, and both take the one-blocker penalty.
        int blockers = front_attackers - front_defenders + 1;
        if (!CanComeUpBeside<kIsWhite>(pos, pawn_union, square, file - 1) &&
            !CanComeUpBeside<kIsWhite>(pos, pawn_union, square, file + 1))
          score -= blockers == 3 ? pawn_weak_two_blocking : pawn_weak_one_blocking;
      }
    }

    int on_file = CountBits(own & file_squares[file]);
    // Charged for each pawn, so two pawns on a file pay doubled_pawn[2] twice.
    if (on_file > 1) score -= doubled_pawn[on_file < 6 ? on_file : 6];
    if (beside_squares[square] & own) score += pawn_duo;
  }

  if (!(S::PassedFront(square) & enemy)) {
    int value = passed_pawn[own_rank];
    // With an own pawn behind it on the file a passer keeps half its value, rounded up: 25 becomes
    // 13.
    if (S::BehindOnFile(square) & own) value -= value >> 1;
    score += value;
    // The tables are named from White's view, so the squares behind a Black pawn lie in the one
    // for ahead.
    if ((kIsWhite ? beside_or_behind_diag[square] : beside_or_ahead_diag[square]) & own)
      tally->guarded_passer = true;
    tally->passers |= FileBit(file);
    // Leaves early, so a passed pawn is never entered as a candidate or a hidden passer.
    return score;
  }

  // Candidate passer, first test: a free walk up the file, defended by the paths.
  if (!(file_squares[file] & enemy) && (adjacent_files_of[square] & own) &&
      !S::EnemyPawnAttackers(*pos, square) && own_rank < 6) {
    // These start values make the test below fail when the pawn is blocked before its first step,
    // as 1 <= 0 is false.
    int attackers = 1, path_defenders = 0;
    int t = square;
    for (;;) {
      if (pawn_union & square_bit[t + S::kForward]) break;
      path_defenders = CountBits(S::PawnDefenderSquares(t) & own_paths);
      // The counts belong to the last square examined. If the walk is blocked or ends after a
      // step, that square was free of attackers and the comparison below passes.
      attackers = CountBits(S::EnemyPawnAttackers(*pos, t));
      if (attackers > 0) break;
      t += S::kForward;
      if (S::RelativeRank(t) == 6) break;
    }
    // Besides holding the last square, the pawn must have no enemy pawn left in the passed-pawn
    // zone from the next square on.
    if (attackers <= path_defenders && !(S::PassedFront(t + S::kForward) & enemy))
      tally->candidates |= FileBit(file);
  }
  // Second test: a majority of two against at most two on the neighbouring files.
  if (!(tally->candidates & FileBit(file))) {
    // Counting toward the centre keeps all three files on the board: file 3 reaches 6 and file 4
    // reaches 1. For an a-pawn, own pawns are needed on b and c, with no enemy pawns on a, c or d.
    int toward = file <= 3 ? 1 : -1;
    int f1 = file + toward, f2 = file + 2 * toward, f3 = file + 3 * toward;
    if ((own & file_squares[f1]) && (own & file_squares[f2]) &&
        !(enemy & (file_squares[file] | file_squares[f2] | file_squares[f3])) &&
        CountBits(enemy & file_squares[f1]) <= 2)
      tally->candidates |= FileBit(file);
  }

  // Hidden passer: a blocked pawn on the sixth or seventh whose neighbour can break through.
  if (own_rank >= 5 && (enemy & square_bit[square + S::kForward]) &&
      !(S::PassedFront(square + S::kForward) & enemy)) {
    bool hidden = false;
    for (int toward : {1, -1}) {
      int g = file + toward;
      if (g < 0 || g > 7) continue;
      // The helper stands diagonally behind. With White pawns on a6 and b5 against a7, b6 draws
      // the a7 pawn away by axb6 and the a6 pawn can run.
      int helper = square - S::kForward + toward;
      if (!(own & square_bit[helper]) || (S::AheadOnFile(helper) & enemy)) continue;
      int beyond = g + toward;
      // An enemy pawn on the file beyond the helper, level with the pawn or further on, could
      // capture the helper instead, so this side is rejected.
      if (beyond < 0 || beyond > 7 || !(enemy & file_squares[beyond] & S::RanksOnward(RankOf(square)))) {
        hidden = true;
        break;
      }
    }
    if (hidden) score += hidden_passer[own_rank];
  }
  return score;
}

// Shelter of both kings on one wing: files in order from the edge.
void ScoreWingShelter(const BoardState* pos, Bitboard pawn_union, const int (&files)[3],
                      Bitboard white_pair_a, Bitboard white_pair_b, Bitboard black_pair_a,
                      Bitboard black_pair_b, uint8_t* white_shelter, uint8_t* black_shelter) {
  // One pass counts for both colours, because a missing pawn of one side also weakens the other
  // king.
  int open = 0, no_white = 0, no_black = 0, white_defects = 0, black_defects = 0;
  for (int i = 0; i < 3; i++) {
    int file = files[i];
    Bitboard squares = file_squares[file];
    if (!(pawn_union & squares)) {
      // A file without pawns counts for both kings and adds nothing to the half-open counts.
      open++;
      continue;
    }
    // The third file from the edge matters only when something is already wrong on the first two;
    // an intact edge and knight file let its pawn advance freely.
    bool white_test = i < 2 || (white_defects | no_white | no_black | open) != 0;
    bool black_test = i < 2 || (black_defects | no_white | no_black | open) != 0;
    bool knight_file = file == 1 || file == 6;
    if (white_test) {
      if (!(pos->w_pawn & squares)) {
        no_white++;
      } else if (!(pos->w_pawn & square_bit[SquareAt(1, file)])) {
        // A pawn off its second rank costs 1, one more if it is not on the third either, and one
        // more on the knight file: h3 costs 1, g3 costs 2, g4 costs 3.
        white_defects++;
        if (!(pos->w_pawn & square_bit[SquareAt(2, file)])) white_defects++;
        if (knight_file) white_defects++;
      }
    }
    if (black_test) {
      if (!(pos->b_pawn & squares)) {
        no_black++;
      } else if (!(pos->b_pawn & square_bit[SquareAt(6, file)])) {
        black_defects++;
        if (!(pos->b_pawn & square_bit[SquareAt(5, file)])) black_defects++;
        if (knight_file) black_defects++;
      }
    }
  }
  // Two pawns side by side on the third rank win back one defect. With f3, g3 and h2 the count is
  // 2 for g3 plus 1 for f3, reduced to 2.
  if (white_defects &&
      ((pos->w_pawn & white_pair_a) == white_pair_a || (pos->w_pawn & white_pair_b) == white_pair_b))
    white_defects--;
  if (black_defects &&
      ((pos->b_pawn & black_pair_a) == black_pair_a || (pos->b_pawn & black_pair_b) == black_pair_b))
    black_defects--;
  // Own missing pawns count in full, the other side's at half. If only White lacks a g-pawn, White
  // adds half[1] and Black half[1] >> 1.
  const int32_t* half = king_safety_half_open_defects;
  const int32_t* open_defects = king_safety_open_defects;
  *white_shelter =
      static_cast<uint8_t>((half[no_black] >> 1) + open_defects[open] + half[no_white] + white_defects);
  *black_shelter =
      static_cast<uint8_t>((half[no_white] >> 1) + open_defects[open] + half[no_black] + black_defects);
}

int ClampIndex(int index, int last) { return index < 0 ? 0 : index > last ? last : index; }

}  // namespace

int ScorePawnStructure(SearchContext* ctx) {
  const BoardState* pos = &ctx->current_board;
  const uint64_t key = pos->pawn_hash_key;
  // Without a table there is no slot, and the structure is computed anew on each call.
  PawnCacheEntry* slot = pawn_tt_table ? &pawn_tt_table[key & pawn_tt_index_mask] : nullptr;
  // Key 0 is the mark of an empty slot, so a position with that key is always computed.
  if (slot && slot->pawn_key == key && key != 0) {
    // The whole entry is copied, not just its score, because the passer, race and king terms read
    // it from the context.
    ctx->pawn_entry = *slot;
    return slot->structure_score;
  }
  PawnCacheEntry entry{};
  entry.pawn_key = key;
  entry.pawnless_files = 0xFF;
  const Bitboard pawn_union = pos->w_pawn | pos->b_pawn;
  int s = 0;

  if (asymmetry_enabled) {
    // This and the ram term below depend on the root side while the key does not, which is why
    // PrepareSearchTables empties the pawn table when that side changes.
    if (search_root_side == 1 && pos->white_pawns == 8) s = -eight_pawns_penalty;
    if (search_root_side == 0 && pos->black_pawns == 8) s = eight_pawns_penalty;
  }

  // Both path sets must be complete before the pawn loops, which look up possible defenders in
  // them.
  const Bitboard white_paths = CollectAdvancePaths<1>(pos, pawn_union);
  const Bitboard black_paths = CollectAdvancePaths<0>(pos, pawn_union);
  PawnTally white, black;
  for (Bitboard pawns = pos->w_pawn; pawns; pawns &= pawns - 1)
    s +=
        ScoreOnePawn<1>(pos, pawn_union, white_paths, FindHighestSquare(pawns & (0 - pawns)), &white, &entry);
  for (Bitboard pawns = pos->b_pawn; pawns; pawns &= square_clear[FindLowestSquare(pawns)])
    s -= ScoreOnePawn<0>(pos, pawn_union, black_paths, FindLowestSquare(pawns), &black, &entry);

  s += isolated_pawn_open_file[ClampIndex(black.isolated_open, 8)] -
       isolated_pawn_open_file[ClampIndex(white.isolated_open, 8)] -
       isolated_pawn[ClampIndex(white.isolated, 8)] + isolated_pawn[ClampIndex(black.isolated, 8)];

  // Few mobile pawns matter only while both sides have at least five. No mobile pawn costs three
  // units and two cost one; a side with two or more isolated pawns is left out.
  if (pos->white_pawns > 4 && pos->black_pawns > 4) {
    if (white.mobile <= 2 && white.isolated < 2)
      s -= (3 - white.mobile) * blocked_pawn_scale * center_pawn_blocked / 100;
    if (black.mobile <= 2 && black.isolated < 2)
      s += (3 - black.mobile) * blocked_pawn_scale * center_pawn_blocked / 100;
  }

  if (asymmetry_enabled && !opponent_is_computer) {
    int rams = CountBits(pos->w_pawn & (pos->b_pawn << 8));
    // Blocked pawn pairs count against the root side only, and only while it has at least six
    // pawns.
    if (search_root_side == 1 && pos->white_pawns > 5) s -= scaled_pawn_ram[ClampIndex(rams, 8)];
    if (search_root_side == 0 && pos->black_pawns > 5) s += scaled_pawn_ram[ClampIndex(rams, 8)];
  }

  // The files run from the edge inward because ScoreWingShelter treats the third one differently.
  ScoreWingShelter(pos, pawn_union, {7, 6, 5}, shelter_pair_f3g3, shelter_pair_g3h3, shelter_pair_f6g6,
                   shelter_pair_g6h6, &entry.white_kingside_shelter, &entry.black_kingside_shelter);
  ScoreWingShelter(pos, pawn_union, {0, 1, 2}, shelter_pair_a3b3, shelter_pair_b3c3, shelter_pair_a6b6,
                   shelter_pair_b6c6, &entry.white_queenside_shelter, &entry.black_queenside_shelter);

  entry.white_pawn_files = white.files;
  entry.black_pawn_files = black.files;
  entry.white_passer_files = white.passers;
  entry.black_passer_files = black.passers;
  entry.white_candidate_files = white.candidates;
  entry.black_candidate_files = black.candidates;
  entry.guarded_passer_flags =
      static_cast<uint8_t>((white.guarded_passer ? 1 : 0) | (black.guarded_passer ? 2 : 0));

  // Outside passers, for a side with pawns on both wings.
  int w = 0, b = 0;
  // Each table is indexed by a side's own passer or candidate files and by the files holding enemy
  // pawns.
  if ((pos->w_pawn & files_a_to_d) && (pos->w_pawn & files_e_to_h))
    w = outside_candidate_test[white.candidates][black.files] |
        outside_passer_test[white.passers][black.files];
  if ((pos->b_pawn & files_a_to_d) && (pos->b_pawn & files_e_to_h))
    b = outside_candidate_test[black.candidates][white.files] |
        outside_passer_test[black.passers][white.files];
  // When both sides have such a pawn neither gets a flag. A result above 1 sets the stronger flag,
  // 2 for White and 8 for Black; a result of 1 sets 1 or 4 and also needs a second pawn.
  if (w && !b) {
    if (w > 1)
      entry.distant_passer_flags = 2;
    else if (pos->white_pawns > 1)
      entry.distant_passer_flags = 1;
  } else if (b && !w) {
    if (b > 1)
      entry.distant_passer_flags = 8;
    else if (pos->black_pawns > 1)
      entry.distant_passer_flags = 4;
  }

  // The scaled score is what gets stored, so a table hit returns the same number as a fresh
  // computation.
  entry.structure_score = static_cast<int16_t>(s * pawn_structure_scale / 100);
  ctx->pawn_entry = entry;
  if (slot) *slot = entry;
  return entry.structure_score;
}

namespace {

// Passers of one side against the board: support, blockade, connected pairs.
template <int kIsWhite>
int ScoreSidePassers(const BoardState* pos, uint8_t passer_files) {
  using S = Side<kIsWhite>;
  const Bitboard own = S::Pawns(*pos);
  const int own_king = S::King(*pos);
  const int enemy_king = S::Enemy::King(*pos);
  const Bitboard enemy_men = S::Enemy::Occupancy(*pos);
  int v = 0;
  // Takes one file per round and clears its bit. A set bit means an own pawn stands there, so
  // MostAdvanced has a pawn to find.
  for (uint8_t files = passer_files; files; files &= static_cast<uint8_t>(~FileBit(first_bit_8[files]))) {
    int file = first_bit_8[files];
    int pawn = S::MostAdvanced(own & file_squares[file]);
    // The king must be on a neighbouring file and level with the pawn or ahead of it; on the
    // pawn's own file it earns nothing.
    if (FileDistance(own_king, pawn) == 1 && S::RelativeRank(own_king) >= S::RelativeRank(pawn))
      v += supported_passer[S::RelativeRank(pawn)];
    // A man of either colour in front counts as a blockade.
    if (pos->board[pawn + S::kForward] != 0) v -= blockaded_passer[S::RelativeRank(pawn)];
  }
  const int enemy_pieces = S::Enemy::PieceUnits(*pos);
  const Bitboard* catch_sets = kIsWhite ? (wtm ? catch_white_pawn_wtm : catch_white_pawn_btm)
                                        : (wtm ? catch_black_pawn_wtm : catch_black_pawn_btm);
  // The lookup gives the higher file of an adjacent pair and 0 when there is none, which ends the
  // loop.
  for (uint8_t files = passer_files; adjacent_pair_8[files];) {
    int high = adjacent_pair_8[files];
    // Only the higher file is cleared, so the lower one can still pair with the file below it.
    files &= static_cast<uint8_t>(~FileBit(high));
    int a = S::MostAdvanced(own & file_squares[high - 1]);
    int b = S::MostAdvanced(own & file_squares[high]);
    int rank_a = S::RelativeRank(a), rank_b = S::RelativeRank(b);
    // The less advanced pawn sets the value: relative ranks 5 and 3 earn connected_passer[3].
    v += connected_passer[rank_a < rank_b ? rank_a : rank_b];
    if (rank_a >= 5 && rank_b >= 5 && enemy_pieces < 9 && !(enemy_men & square_bit[a + S::kForward]) &&
        !(enemy_men & square_bit[b + S::kForward])) {
      v += connected_passers_on_6th;
      // The bonus is given a second time when the enemy king stands outside the catching squares
      // of both pawns.
      if (!(catch_sets[a] & square_bit[enemy_king]) && !(catch_sets[b] & square_bit[enemy_king]))
        v += connected_passers_on_6th;
    }
  }
  return v;
}

// A side's unstoppable passers: the fewest moves one of them needs to promote (8 when
// none races). `single` tells whether a pawn raced on its own, not only as one of
// two split passers the enemy king cannot both catch.
template <int kIsWhite>
int CountRaceMoves(const BoardState* pos, uint8_t passer_files, int wtm_node, int* queening_square,
                   int* racer, bool* single) {
  using S = Side<kIsWhite>;
  const Bitboard own = S::Pawns(*pos);
  const int own_king = S::King(*pos);
  const int enemy_king = S::Enemy::King(*pos);
  // These sets follow the side to move at the node, while the next one assumes that the pawn's own
  // side is to move.
  const Bitboard* catch_now = kIsWhite ? (wtm_node ? catch_white_pawn_wtm : catch_white_pawn_btm)
                                       : (wtm_node ? catch_black_pawn_wtm : catch_black_pawn_btm);
  const Bitboard* catch_own_move = kIsWhite ? catch_white_pawn_wtm : catch_black_pawn_btm;
  auto moves_to_queen = [](int pawn) {
    // The double step saves a move: a pawn on its second rank needs 7 - 1 - 1 = 5.
    return 7 - S::RelativeRank(pawn) - (S::RelativeRank(pawn) == 1 ? 1 : 0);
  };
  int best = 8;
  *single = false;
  for (uint8_t files = passer_files; files; files &= static_cast<uint8_t>(~FileBit(first_bit_8[files]))) {
    int file = first_bit_8[files];
    int pawn = S::MostAdvanced(own & file_squares[file]);
    // An enemy king on a catching square stops this pawn, so it does not race alone.
    if (catch_now[pawn] & square_bit[enemy_king]) continue;
    int m = 7 - S::RelativeRank(pawn);
    // An own king ahead on the file costs a move to step aside. On a rook file the 100 rules the
    // pawn out, as it is neither below 8 nor below best.
    if (S::AheadOnFile(pawn) & square_bit[own_king]) m = (file == 0 || file == 7) ? 100 : m + 1;
    if (S::RelativeRank(pawn) == 1) m--;
    if (m < best) {
      best = m;
      *queening_square = SquareAt(kIsWhite ? 7 : 0, file);
      *racer = pawn;
    }
    if (m < 8) *single = true;
  }
  // The outermost passers need at least one file between them.
  if (CountBits(passer_files) >= 2 && last_bit_8[passer_files] - first_bit_8[passer_files] >= 2) {
    int outer[2] = {S::MostAdvanced(own & file_squares[first_bit_8[passer_files]]),
                    S::MostAdvanced(own & file_squares[last_bit_8[passer_files]])};
    for (int i = 0; i < 2; i++) {
      int pawn = outer[i], other = outer[1 - i];
      // Supposes the enemy king has just captured the other pawn: if it could catch this one from
      // that square, the pair gives no race. A hit here improves best but leaves single unset.
      if (catch_own_move[pawn] & square_bit[other]) continue;
      int m = moves_to_queen(pawn);
      if (m < best) {
        best = m;
        *queening_square = SquareAt(kIsWhite ? 7 : 0, FileOf(pawn));
        *racer = pawn;
      }
    }
  }
  return best;
}

// Does the queen on `queen` see the enemy king, or the enemy's queening square while
// the enemy king is not next to it?
bool QueenWinsRace(const BoardState* pos, int queen, int enemy_king, int enemy_queening_square) {
  // Reads the occupancy boards, so the caller must first have moved both racers to their queening
  // squares.
  Bitboard seen = QueenAttacks(pos, queen);
  if (seen & square_bit[enemy_king]) return true;
  // A king next to the queening square guards it, so the new queen could not simply take there.
  return (seen & square_bit[enemy_queening_square]) &&
         !(king_reach[enemy_queening_square] & square_bit[enemy_king]);
}

// Changes only the side's occupancy and the three rotated boards, which serve sliding attacks. The
// pawn bitboards and board[] keep the old squares, so the position is valid only for such lookups
// until it is restored.
void MoveInOccupancy(BoardState* pos, int from, int to, bool white) {
  Bitboard& colour = white ? pos->white_occupancy : pos->black_occupancy;
  colour = (colour & square_clear[from]) | square_bit[to];
  pos->occupancy_left90 = (pos->occupancy_left90 & square_clear_rl90[from]) | square_bit_rl90[to];
  pos->occupancy_left45 = (pos->occupancy_left45 & square_clear_rl45[from]) | square_bit_rl45[to];
  pos->occupancy_right45 = (pos->occupancy_right45 & square_clear_rr45[from]) | square_bit_rr45[to];
}

}  // namespace

int ScorePassers(SearchContext* ctx) {
  const BoardState* pos = &ctx->current_board;
  const PawnCacheEntry& entry = ctx->pawn_entry;
  int v = -ScoreSidePassers<0>(pos, entry.black_passer_files) +
          ScoreSidePassers<1>(pos, entry.white_passer_files);

  // Rook endings with one pawn: drawn unless the king stands beside or ahead of it.
  if (pos->white_pieces == 5 && pos->black_pieces == 5) {
    if (pos->black_pawns == 1 && pos->white_pawns == 0) {
      int pawn = FindLowestSquare(pos->b_pawn);
      // The defending king is ahead of the pawn and at most one file away: against a pawn on d4, a
      // White king on e2 gives 0.
      if (FileDistance(pos->white_king, pawn) <= 1 && RankOf(pos->white_king) < RankOf(pawn)) return 0;
      // The pawn's own king is behind it or more than one file away, so it cannot escort the pawn.
      if (RankOf(pos->black_king) > RankOf(pawn) || FileDistance(pos->black_king, pawn) > 1) return 0;
    } else if (pos->white_pawns == 1 && pos->black_pawns == 0) {
      int pawn = FindLowestSquare(pos->w_pawn);
      if (FileDistance(pos->black_king, pawn) <= 1 && RankOf(pos->black_king) > RankOf(pawn)) return 0;
      return RankOf(pos->white_king) >= RankOf(pawn) && FileDistance(pos->white_king, pawn) <= 1 ? v : 0;
    }
  }
  return v;
}

int ScorePawnRaces(SearchContext* ctx, int wtm_node) {
  // Not const, because the last step moves the racing pawns in the occupancy boards for a moment.
  BoardState* pos = &ctx->current_board;
  const PawnCacheEntry& entry = ctx->pawn_entry;
  const int wk = pos->white_king, bk = pos->black_king;

  // King and pawns against king: the king ahead of its most advanced pawn.
  if (pos->white_pieces == 0 && pos->black_pieces == 0) {
    if (pos->white_pawns && !pos->black_pawns) {
      // The most advanced pawn; of two on one rank the one nearer the a-file, as for Black.
      int pawn = FindLowestSquare(pos->w_pawn & rank_squares[RankOf(FindHighestSquare(pos->w_pawn))]);
      if (RankOf(wk) > RankOf(pawn)) {
        int file = FileOf(pawn);
        if (file >= 1 && file <= 6) {
          // With a pawn on e4 and the king on e6 this is 2, and it is enough for the king to be
          // nearer to the pawn than the enemy king. With the king on e5 it is 1, and the
          // opposition decides.
          int ahead = RankOf(wk) - RankOf(pawn);
          // Nearer and well ahead (or on the sixth), or just ahead with the opposition.
          if ((KingDistance(wk, pawn) < KingDistance(bk, pawn) && (ahead > 1 || RankOf(wk) == 5)) ||
              (ahead == 1 && IsInOpposition(wtm_node, wk, bk)))
            return pawn_can_promote;
        } else if (file == 7) {
          // A rook pawn needs its king on the neighbouring file and nearer to the queening corner
          // than the enemy king.
          if (FileOf(wk) == 6 && KingDistance(wk, H8) < KingDistance(bk, H8)) return pawn_can_promote;
        } else if (FileOf(wk) == 1 && KingDistance(wk, A8) < KingDistance(bk, A8)) {
          return pawn_can_promote;
        }
      }
    }
    if (pos->black_pawns && !pos->white_pawns) {
      // For Black the lowest square is already the most advanced pawn, so no rank has to be picked
      // out first.
      int pawn = FindLowestSquare(pos->b_pawn);
      if (RankOf(bk) < RankOf(pawn)) {
        int file = FileOf(pawn);
        if (file >= 1 && file <= 6) {
          int ahead = RankOf(pawn) - RankOf(bk);
          if ((KingDistance(bk, pawn) < KingDistance(wk, pawn) && (ahead > 1 || RankOf(bk) == 2)) ||
              (ahead == 1 && IsInOpposition(!wtm_node, bk, wk)))
            return -pawn_can_promote;
        } else if (file == 7) {
          if (FileOf(bk) == 6 && KingDistance(bk, H1) < KingDistance(wk, H1)) return -pawn_can_promote;
        } else if (FileOf(bk) == 1 && KingDistance(bk, A1) < KingDistance(wk, A1)) {
          return -pawn_can_promote;
        }
      }
    }
  }

  // Here b is Black's number of moves and e White's; 8 means no race. A side gets a number only if
  // the opponent has no pieces left.
  int b = 8, e = 8;
  int black_queening = 0, white_queening = 0, black_racer = 0, white_racer = 0;
  bool black_single = false, white_single = false;
  if (pos->white_pieces == 0 && entry.black_passer_files)
    b = CountRaceMoves<0>(pos, entry.black_passer_files, wtm_node, &black_queening, &black_racer,
                          &black_single);
  if (pos->black_pieces == 0 && entry.white_passer_files)
    e = CountRaceMoves<1>(pos, entry.white_passer_files, wtm_node, &white_queening, &white_racer,
                          &white_single);
  // A race of split passers alone does not stand against a single runner.
  bool drop_black = b < 8 && !black_single && e < 8 && white_single;
  // At most one of the two can be set, since each needs the other side to have a single runner and
  // its own side to have none.
  bool drop_white = e < 8 && !white_single && b < 8 && black_single;
  if (drop_black) b = 8;
  if (drop_white) e = 8;

  // A win is worth the promotion and the moves it is ahead of five; the tempo of the
  // side to move decides who wins, not how much, so both colours score alike.
  const int white_wins = pawn_can_promote + (5 - e) * pawn_value / 10;
  // Needing three moves adds two tenths of a pawn to the promotion value, needing seven takes two
  // tenths off.
  const int black_wins = -(pawn_can_promote + (5 - b) * pawn_value / 10);
  if (e == 8 && b == 8) return 0;
  if (b == 8) return white_wins;
  if (e == 8) return black_wins;
  // Counts Black's tempo. Both needing 4 with Black to move gives b = 3 and e = 4, so Black queens
  // first by one ply; with White to move they stay equal and White does.
  if (!wtm_node) b--;
  if (e < b) return white_wins;
  if (b < e - 1) return black_wins;
  if (e != b && b != e - 1) return 0;

  // One tempo apart: the first new queen may stop the other, with the racing pawns
  // standing on their queening squares.
  const Bitboard saved[5] = {pos->white_occupancy, pos->black_occupancy, pos->occupancy_left90,
                             pos->occupancy_left45, pos->occupancy_right45};
  // Both pawns are moved before the queen is tested, so the lines they leave are open and the
  // squares they reach are occupied.
  MoveInOccupancy(pos, white_racer, white_queening, true);
  MoveInOccupancy(pos, black_racer, black_queening, false);
  int result = 0;
  if (e == b) {
    // White queens first here. If the new queen neither checks nor attacks an unguarded queening
    // square, the race counts as level and the result stays 0.
    if (QueenWinsRace(pos, white_queening, bk, black_queening)) result = white_wins;
  } else if (QueenWinsRace(pos, black_queening, wk, white_queening)) {
    result = black_wins;
  }
  // The search goes on with this same board, so all five boards must be put back before returning;
  // no path between the moves and this point may leave early.
  pos->white_occupancy = saved[0];
  pos->black_occupancy = saved[1];
  pos->occupancy_left90 = saved[2];
  pos->occupancy_left45 = saved[3];
  pos->occupancy_right45 = saved[4];
  return result;
}
