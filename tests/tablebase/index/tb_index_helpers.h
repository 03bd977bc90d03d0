// Helpers for the index tests: piece lists from text, catalogue lookups, shapes.
#pragma once

#include <cstring>
#include <string>

#include "tablebase/catalogue.h"
#include "tablebase/index/scheme.h"

// "Ke1 Nb1 Pc2": one king and men by letter and square, listed in the order given.
inline TbPieceList ParseTbMen(const char* text) {
  TbPieceList list{};
  int used[5] = {};
  for (const char* c = text; *c;) {
    if (*c == ' ') {
      ++c;
      continue;
    }
    int square = (c[1] - 'a') + 8 * (c[2] - '1');
    const char* kinds = "PNBRQ";
    if (*c == 'K') {
      list.king = square;
    } else {
      int kind = static_cast<int>(std::strchr(kinds, *c) - kinds);
      int32_t* slots[5] = {list.pawns, list.knights, list.bishops, list.rooks, list.queens};
      slots[kind][used[kind]++] = square;
    }
    c += 3;
  }
  return list;
}

inline int ParseTbSquare(const char* text) { return (text[0] - 'a') + 8 * (text[1] - '1'); }

// The catalogue entry of a signature, 0 when none.
inline int FindTbEntry(const std::string& signature) {
  for (int e = 1; e < kTbCatalogueEntries; ++e) {
    if (signature == tb_catalogue[e].signature) return e;
  }
  return 0;
}

inline IndexShape TbShapeOf(int entry, int side) {
  return DeriveIndexShape(tb_catalogue[entry].signature, side, entry);
}
