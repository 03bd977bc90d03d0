/*
 * Counts weaknesses around each king, turns the counts into centipawns through danger curves, and
 * judges how each side has developed and castled. The curves and other scaled weights are built by
 * PrepareSearchTables for one root side, so it has to run before any scoring here.
 * ScoreKingShelter and the development terms read the pawn entry held in the context, so the pawn
 * structure of the same position must be scored first. Changes of root side, trojan pattern or
 * asymmetry settings can empty hash or pawn tables, since stored scores depend on them.
 */
#include "search/eval/king.h"

#include "book/poslearn.h"
#include "core/bits.h"
#include "core/board.h"
#include "core/context.h"
#include "core/game_state.h"
#include "core/masks.h"
#include "core/printer.h"
#include "core/settings.h"
#include "core/side.h"
#include "search/eval/terms.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/status.h"

int32_t white_king_danger_curve[64];
int32_t black_king_danger_curve[64];
int32_t scaled_king_tropism[128];
int32_t scaled_pawn_ram[9];
int trojan_horse_watch = 0;
int last_root_side = 0;
int last_trojan_flag = 0;
int last_hash_clear_move = 0;

namespace {

// The pawn table was filled under these settings; the pawn key does not cover them.
struct PawnTableSettings {
  // Starts at -1, which differs from a root side of 0 or 1, so the first comparison in
  // PrepareSearchTables counts as a change.
  int root_side = -1;
  int asymmetry = -1;
  int opponent_computer = -1;
};
PawnTableSettings pawn_table_settings;

// Keeps a defect count inside the 64 entries of the danger curves, negative counts included.
int ClampDefects(int defects) { return defects < 0 ? 0 : defects > 63 ? 63 : defects; }

bool Has(Bitboard set, int square) { return (set & square_bit[square]) != 0; }

// The open-file check of a king on the e-file (centre 4) or the d-file (centre 3).
int ScoreOpenCentreFiles(Bitboard pawn_union, int centre) {
  // A file is open only when neither side has a pawn on it. The neighbours cost half, rounded
  // down: a weight of 3 gives 1 + 3 + 1 = 5 when all three files are open.
  int defects = 0;
  if (!(pawn_union & file_squares[centre - 1])) defects += king_safety_open_file >> 1;
  if (!(pawn_union & file_squares[centre])) defects += king_safety_open_file;
  if (!(pawn_union & file_squares[centre + 1])) defects += king_safety_open_file >> 1;
  return defects;
}

// Defects of one king: square, shelter of the wing it stands on or may castle to,
// castling on the other wing from the enemy king, a weakened knight-pawn square
// under an enemy queen, open centre files.
template <int kIsWhite>
int CountKingDefects(SearchContext* ctx, int ply) {
  using S = Side<kIsWhite>;
  const BoardState* pos = &ctx->current_board;
  // The shelter counts come from the entry that ScorePawnStructure left in the context, so that
  // call must precede this one.
  const PawnCacheEntry& entry = ctx->pawn_entry;
  const int king = S::King(*pos);
  const int enemy_king = S::Enemy::King(*pos);
  const int castling = S::Castling(ctx->ply_state[ply]);
  const int kingside = kIsWhite ? entry.white_kingside_shelter : entry.black_kingside_shelter;
  const int queenside = kIsWhite ? entry.white_queenside_shelter : entry.black_queenside_shelter;
  const Bitboard own_pawns = S::Pawns(*pos);
  const Bitboard enemy_pawns_bishops = S::Enemy::Pawns(*pos) | S::Enemy::Bishops(*pos);
  const bool enemy_queen = S::Enemy::Queens(*pos) != 0;
  // Castling on opposite wings is charged only to the king of the side that is to move at the
  // root.
  const bool castle_opposite_applies = search_root_side == kIsWhite && asymmetry_enabled;
  // Written only for a king on the a- or h-file without castling rights; in the other cases the
  // anchor keeps the value it had.
  int32_t& anchor = kIsWhite ? ctx->white_king_anchor : ctx->black_king_anchor;
  const int rank2 = kIsWhite ? 1 : 6, rank3 = kIsWhite ? 2 : 5;

  int defects = kIsWhite ? king_defects_table[king] : black_king_defects_table[king];
  if (castling > 0) {
    // With rights on one wing, half of that wing's shelter counts, so 5 defects add 2. With both
    // rights left (3) neither wing is charged, as the king can still choose.
    if (castling == 1) defects += kingside >> 1;
    if (castling == 2) defects += queenside >> 1;
    defects += ScoreOpenCentreFiles(ctx->pawn_union, 4);
  } else if (FileOf(king) >= 4) {
    // A king in the corner is anchored one file inward, on the g-file.
    if (FileOf(king) == 7) anchor = king - 1;
    defects += kingside;
    if (castle_opposite_applies && FileOf(enemy_king) <= 3) defects += king_safety_castle_opposite;
    // For White: no pawn on g2, a Black pawn or bishop on f3 and a Black queen on the board, which
    // together threaten mate on g2. Black is tested on g7 and f6.
    if (!Has(own_pawns, SquareAt(rank2, 6)) && Has(enemy_pawns_bishops, SquareAt(rank3, 5)) && enemy_queen)
      defects += king_safety_mate_g2g7;
    if (FileOf(king) == 4) defects += ScoreOpenCentreFiles(ctx->pawn_union, 4);
  } else {
    if (FileOf(king) == 0) anchor = king + 1;
    defects += queenside;
    if (castle_opposite_applies && FileOf(enemy_king) >= 4) defects += king_safety_castle_opposite;
    // The queen-side twin of the g2 test: b2 and c3 for White, b7 and c6 for Black.
    if (!Has(own_pawns, SquareAt(rank2, 1)) && Has(enemy_pawns_bishops, SquareAt(rank3, 2)) && enemy_queen)
      defects += king_safety_mate_g2g7;
    if (FileOf(king) == 3) defects += ScoreOpenCentreFiles(ctx->pawn_union, 3);
  }
  return defects;
}

// One side's development, in its own view (positive is good for it).
template <int kIsWhite>
int ScoreDevelopment(const SearchContext* ctx, int ply) {
  using S = Side<kIsWhite>;
  const BoardState* pos = &ctx->current_board;
  const PawnCacheEntry& entry = ctx->pawn_entry;
  const Bitboard pawns = S::Pawns(*pos);
  const Bitboard minors = S::Knights(*pos) | S::Bishops(*pos);
  const int castling = S::Castling(ctx->ply_state[ply]);
  const int root_castling = S::Castling(ctx->ply_state[1]);
  const int king = S::King(*pos);
  // Squares as White sees them, rank-mirrored for Black.
  auto sq = [](int square) { return kIsWhite ? square : square ^ 56; };
  int v = 0;

  // Queen's-pawn openings: a minor on c3 in front of the c2 pawn holds back the c-pawn.
  if (!Has(pawns, sq(E4)) && Has(pawns, sq(D4)) && Has(pawns, sq(C2)) && Has(minors, sq(C3)))
    v = -development_thematic;
  // Any man of either colour on d3 or e3 blocks the pawn behind it. Two blocked pawns still cost a
  // single deduction.
  if ((pos->board[sq(D3)] != 0 && Has(pawns, sq(D2))) || (pos->board[sq(E3)] != 0 && Has(pawns, sq(E2))))
    v -= development_blocked_center_pawn;
  if (castling > 0 && !Has(S::Queens(*pos), sq(D1))) v -= development_moved_queen_early;

  if (root_castling == 3) {
    int kingside = kIsWhite ? entry.white_kingside_shelter : entry.black_kingside_shelter;
    int queenside = kIsWhite ? entry.white_queenside_shelter : entry.black_queenside_shelter;
    // Stays 0 while both wings are open or once the rights are lost without castling, and then no
    // wing is compared.
    int wing = 0;  // 1 king side, 2 queen side
    if (castling < 0) wing = FileOf(king) >= 4 ? 1 : 2;
    if (castling == 1 || castling == 2) wing = castling;
    if (wing) {
      int a = wing == 1 ? kingside : queenside, b = wing == 1 ? queenside : kingside;
      const int32_t* curve = kIsWhite ? white_king_danger_curve : black_king_danger_curve;
      // Charges the choice of the weaker wing by twice the difference. Castled king side with 6
      // defects there and 2 on the queen side gives curve[8].
      if (b < a) v -= curve[ClampDefects(2 * (a - b))];
    }
  }
  if (root_castling > 0) {
    if (castling == 0) {
      // Losing the rights without castling costs one unit, two while the enemy has a queen, and
      // twice that for the root side, so at most four.
      int m = S::Enemy::Queens(*pos) ? 2 : 1;
      if (search_root_side == kIsWhite) m *= 2;
      v -= m * development_losing_castle;
    } else if (castling < 0) {
      // The bonus fades as the stored number grows: p up to 3 earns all of it, 4 to 7 half, 8 to
      // 11 a third.
      int p = -castling;
      v += development_castle_bonus / (p / 4 + 1);
    }
    if (castling > 0) v -= development_not_castled;
  }
  return v;
}

bool IsTrojanPattern(const BoardState* pos) {
  const bool black_attacks = pos->b_queen && pos->b_rook;
  const bool white_attacks = pos->w_queen && pos->w_rook;
  const Bitboard black_minors = pos->b_knight | pos->b_bishop, white_minors = pos->w_knight | pos->w_bishop;
  const int wk = pos->white_king, bk = pos->black_king;
  if (black_attacks) {
    // A minor offered on g4: if the h3 pawn takes it, the h5 pawn recaptures and the h-file opens
    // for rook and queen against the king.
    if ((wk == G1 || wk == H1) && Has(black_minors, G4) && Has(pos->w_pawn, H3) && Has(pos->b_pawn, H5))
      return true;
    if ((wk == A1 || wk == B1) && Has(black_minors, B4) && Has(pos->w_pawn, A3) && Has(pos->b_pawn, A5))
      return true;
  }
  if (white_attacks) {
    if ((bk == G8 || bk == H8) && Has(white_minors, G5) && Has(pos->b_pawn, H6) && Has(pos->w_pawn, H4))
      return true;
    if ((bk == A8 || bk == B8) && Has(white_minors, B5) && Has(pos->b_pawn, A6) && Has(pos->w_pawn, A4))
      return true;
  }
  return false;
}

// Empties the pawn table and the context's copy of the current entry.
void InvalidatePawnTable(SearchContext* ctx) {
  // Key 0 marks an empty slot. ScorePawnStructure refuses a hit on key 0, so a zeroed slot cannot
  // be taken for a stored structure.
  if (pawn_tt_table)
    for (int32_t i = 0; i < pawn_tt_entry_count; i++) pawn_tt_table[i].pawn_key = 0;
  ctx->pawn_entry.pawn_key = 0;
}

}  // namespace

int ScoreKingShelter(SearchContext* ctx, int ply) {
  const BoardState* pos = &ctx->current_board;
  int t = 0;
  // The threat is scored only once the h-file has no pawns at all, and only against the root
  // side's own king.
  if (trojan_horse_watch && !(ctx->pawn_union & file_squares[7])) {
    if (search_root_side == 1 && FileOf(pos->white_king) >= 4 && pos->b_rook && pos->b_queen)
      t = -king_safety_trojan_horse;
    if (search_root_side == 0 && FileOf(pos->black_king) >= 4 && pos->w_rook && pos->w_queen)
      t += king_safety_trojan_horse;
  }
  int white_defects = CountKingDefects<1>(ctx, ply);
  int black_defects = CountKingDefects<0>(ctx, ply);
  // Halving comes before clamping: 80 defects without an enemy queen become 40, while the other
  // order would give 31.
  if (!pos->w_queen) black_defects >>= 1;
  if (!pos->b_queen) white_defects >>= 1;
  white_defects = ClampDefects(white_defects);
  black_defects = ClampDefects(black_defects);
  ctx->white_king_defects = white_defects;
  ctx->black_king_defects = black_defects;
  return black_king_danger_curve[black_defects] + t - white_king_danger_curve[white_defects];
}

int ScoreWhiteDevelopment(const SearchContext* ctx, int ply) { return ScoreDevelopment<1>(ctx, ply); }

int ScoreBlackDevelopment(const SearchContext* ctx, int ply) { return -ScoreDevelopment<0>(ctx, ply); }

void PrepareSearchTables(SearchContext* ctx, int wtm) {
  for (int i = 0; i < 64; i++) {
    int d = king_safety_indirect_temper[i];
    // The side not to move at the root gets the adjusted curve. With d = 50, an asymmetry of 20
    // and a scale of 100, White at the root has 50 and Black 60.
    int other = d + king_safety_asymmetry * d / 100;
    white_king_danger_curve[i] = (wtm ? d : other) * king_safety_scale / 100;
    black_king_danger_curve[i] = (wtm ? other : d) * king_safety_scale / 100;
  }
  for (int i = 0; i < 128; i++)
    scaled_king_tropism[i] = king_tropism_scale * king_tropism_by_defects[i] / 100;
  for (int i = 0; i < 9; i++) scaled_pawn_ram[i] = blocked_pawn_scale * pawn_ram[i] / 100;

  const int trojan = IsTrojanPattern(&ctx->current_board) ? 1 : 0;
  trojan_horse_watch = trojan;
  bool pawn_table_cleared = false;
  // Stored scores depend on the root side and on the trojan watch, so a change of either empties
  // the tables. Seeding comes after the clearing, or the seeds would be wiped with the rest.
  if ((wtm != last_root_side || trojan != last_trojan_flag) && !in_test_run) {
    if (trojan) PrintForClass(kShowGeneral, "              trojan check enabled\n");
    PrintForClass(kShowGeneral, "              clearing hash tables\n");
    InvalidateHashTables(1);
    SeedHashFromPositionFile();
    last_hash_clear_move = game_move_number;
    pawn_table_cleared = true;
  }
  const unsigned reversible = ctx->ply_state[0].reversible_plies;
  // Above 50 this waits until the last recorded clearing is more than ten moves old: one at move
  // 30 allows it from move 41. Above 80 it no longer waits.
  if (reversible > 50 && (last_hash_clear_move < game_move_number - 10 || reversible > 80)) {
    InvalidateHashTables(0);
    SeedHashFromPositionFile();
    PrintForClass(kShowGeneral, "              clearing hash tables (50 moves fix)\n");
  }
  last_root_side = wtm;
  last_trojan_flag = trojan;

  // Some pawn terms read the root side and two settings the pawn key does not cover:
  // a stored structure is stale once any of them changed, test runs included.
  const PawnTableSettings now{search_root_side, asymmetry_enabled, opponent_is_computer};
  if (!pawn_table_cleared &&
      (now.root_side != pawn_table_settings.root_side || now.asymmetry != pawn_table_settings.asymmetry ||
       now.opponent_computer != pawn_table_settings.opponent_computer))
    InvalidatePawnTable(ctx);
  pawn_table_settings = now;
}
