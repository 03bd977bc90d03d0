#include "tablebase/probe.h"

#include "core/bits.h"
#include "core/board.h"
#include "core/context.h"
#include "search/iterate.h"
#include "tablebase/cache.h"
#include "tablebase/register.h"

int tablebase_men_limit = 0;

namespace {

// The men of one kind into up to three slots of `squares`, counted into *count.
void ListTbMen(Bitboard set, int32_t* squares, int32_t* count) {
  int n = 0;
  while (set) {
    const int s = FindLowestSquare(set);
    set &= square_clear[s];
    if (n < 3) squares[n] = s;
    n++;
  }
  *count = n;
}

}  // namespace

int ProbeTbScore(SearchContext* ctx, int ply, int wtm, int* score) {
  const BoardState& b = ctx->current_board;
  TbPieceList men[2];  // White, Black
  TbMenCounts counts;
  const Bitboard sets[10] = {b.w_pawn, b.w_knight, b.w_bishop, b.w_rook, b.w_queen,
                             b.b_pawn, b.b_knight, b.b_bishop, b.b_rook, b.b_queen};
  for (int colour = 0; colour < 2; colour++) {
    int32_t* slots[5] = {men[colour].pawns, men[colour].knights, men[colour].bishops, men[colour].rooks,
                         men[colour].queens};
    for (int kind = 0; kind < 5; kind++)
      ListTbMen(sets[colour * 5 + kind], slots[kind], &counts.counts[colour * 5 + kind]);
  }
  int id = FindTbByMaterial(counts);
  if (id == 0) return 0;
  // Positions no table holds: a king missing, a pawn on the first or last rank.
  if (b.board[b.white_king] != kKing || b.board[b.black_king] != -kKing) return 0;
  if ((b.w_pawn | b.b_pawn) & (rank_squares[0] | rank_squares[7])) return 0;
  men[0].king = b.white_king;
  men[1].king = b.black_king;

  const int flip = id < 0;
  if (flip) id = -id;
  const int side = wtm == flip ? 1 : 0;  // 0 when the table's first side is to move
  if (!IsTbSideAvailable(id, side)) return 0;
  // The target is set only behind a double step that a pawn beside can take (the move
  // maker and the FEN reader see to it).
  const int e = ctx->ply_state[ply].ep_square;
  const int ep = e ? e : kTbNoEnPassant;
  const uint64_t index = GetTbIndexFunction(id, side)(men[flip], men[1 - flip], ep, flip);
  const int32_t v = ProbeTbValue(id, side, index);
  if (v == kTbNoValue) return 0;
  *score = v > 0 ? 2 * v - 32766 : v < 0 ? 2 * v + 32764 : side_draw_score[wtm];
  return 1;
}
