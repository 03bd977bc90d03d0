// Test tooling for the index functions: piece lists from text, catalogue lookups, positions of a
// table side (legality, random legal positions, their symmetric images) and the inverse
// of the scheme, which turns an index back into the position it numbers.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tablebase/catalogue.h"
#include "tablebase/index/scheme.h"

// "Ke1 Nb1 Pc2": one king and men by letter and square, in the order given.
TbPieceList ParseTbMen(const char* text);
inline int ParseTbSquare(const char* text) { return (text[0] - 'a') + 8 * (text[1] - '1'); }

// The catalogue entry of a signature, 0 when none.
int FindTbEntry(const std::string& signature);
inline IndexShape TbShapeOf(int entry, int side) {
  return DeriveIndexShape(tb_catalogue[entry].signature, side, entry);
}

// A position as an index function takes it.
struct TbTestPosition {
  TbPieceList first{}, second{};
  int ep = kTbNoEnPassant;
  int flip = 0;
};

// The men counts (p n b r q) of the two sides of catalogue entry `entry`.
struct TbMaterial {
  int first[5] = {}, second[5] = {};
};
TbMaterial TbMaterialOf(int entry);

// Legal with `side` to move: squares distinct, kings apart, pawns on ranks 2-7, the side
// not to move not in check; an en-passant square only right behind a pawn of the side not
// to move that stepped two squares (target and origin empty) with a pawn of the side to
// move beside it.
bool IsLegalTbPosition(const TbMaterial& m, int side, const TbTestPosition& p);
// The pawns of the side to move that can take en passant (0 without an en-passant square).
int CountTbEnPassantCapturers(const TbMaterial& m, int side, const TbTestPosition& p);

// A random legal position for the side, with a random colour flip; with `en_passant`
// (tables with pawns on both sides) one with an en-passant capture.
TbTestPosition RandomLegalTbPosition(const TbMaterial& m, int side, bool en_passant, std::mt19937_64& rng);

// The position with the first side's pawns moving up (colour flip 0) under each symmetry
// the index keeps: left-right with pawns, all eight without; men of a kind sorted.
std::vector<TbTestPosition> TbImages(const TbMaterial& m, const TbTestPosition& p, bool pawns);
// The board turned upside down with the colour flip inverted: the same table position.
TbTestPosition TurnTbBoard(const TbMaterial& m, const TbTestPosition& p);
bool AreSameTbPosition(const TbMaterial& m, const TbTestPosition& a, const TbTestPosition& b);

// The position that `index` numbers for the side (in the normal frame, colour flip 0
// except for the sides answered through side 0), or false when the index lies outside
// the side's space.
bool DecodeTbIndex(int entry, int side, uint64_t index, TbTestPosition* out);

// Walks down from `index` to the first index whose decoded position is legal and numbered
// by it; answers that index with the position in *out, or kTbNoIndex. Decoded legal
// positions numbered otherwise (which only a position with two en-passant capturers may
// be) that could not be told apart are counted in *strays when given.
uint64_t FindLegalTbPositionAtOrBelow(int entry, int side, uint64_t index, TbTestPosition* out,
                                      int* strays = nullptr);

// The position as a FEN record for the side to move of table side `side`: the first
// side is White unless the colour flip is 1.
std::string FormatTbFen(const TbMaterial& m, int side, const TbTestPosition& p);

std::string FormatTbPosition(const TbMaterial& m, const TbTestPosition& p);
