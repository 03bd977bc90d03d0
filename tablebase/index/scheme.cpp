#include "tablebase/index/scheme.h"

uint64_t ComputeReferenceTbIndex(const IndexShape& shape, const TbPieceList& first, const TbPieceList& second,
                                 int ep_square, int colour_flip) {
  return tb_scheme_detail::ComputeTbIndexByShape(shape, first, second, ep_square, colour_flip);
}

uint64_t ComputeTbNormalRegionSize(const IndexShape& shape) {
  return tb_scheme_detail::NormalRegionSize(shape);
}

// The side to move's pieces as the group (or the king pairs) times the other side's
// radices, times the remaining pawns of the side to move, times 14 captures.
uint64_t ComputeTbEnPassantRegionSize(const IndexShape& shape) {
  using namespace tb_scheme_detail;
  if (!shape.en_passant) return 0;
  uint64_t size = shape.ep_group_men > 0
                      ? static_cast<uint64_t>(GroupTotalOf(true, shape.ep_group_men, shape.ep_group_types))
                      : static_cast<uint64_t>(kTbPawnKingPairs);
  for (int i = 0; i < kTbKinds && shape.digit_kinds[i] != kTbNoKind; ++i) {
    size *= OtherRadix(shape, shape.digit_kinds[i], true);
  }
  return size * Choose(44, shape.mover_men[kTbPawns] - 1) * 14;
}
