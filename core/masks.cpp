#include "core/masks.h"

#include "core/board.h"

Bitboard not_file_a;
Bitboard not_file_h;
Bitboard en_passant_neighbours[64];

void BuildPawnStructureMasks() {
  not_file_a = ~file_squares[0];
  not_file_h = ~file_squares[7];
  for (int s = 0; s < 64; s++) {
    en_passant_neighbours[s] = 0;
    if (RankOf(s) != 3 && RankOf(s) != 4) continue;
    if (FileOf(s) > 0) en_passant_neighbours[s] |= square_bit[s - 1];
    if (FileOf(s) < 7) en_passant_neighbours[s] |= square_bit[s + 1];
  }
}
