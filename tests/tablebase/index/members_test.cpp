// The index functions on random legal positions: each equals the scheme's reference, keeps
// the symmetries it promises, stays below its stored count and numbers a position that
// the index alone gives back; the stored counts end right after the last legal position;
// positions outside a function's contract get no index.
#include "tablebase/index/members.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "support/tb_index_positions.h"

namespace {

constexpr int kLastTestedEntry = 440;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif
constexpr int kSamplesPerSide = kSanitizerBuild ? 60 : 300;

class TbMembersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildTbIndexTables(); }
};

uint64_t IndexOf(int entry, int side, const TbTestPosition& p) {
  return tb_catalogue[entry].index_fn[side](p.first, p.second, p.ep, p.flip);
}

// Without pawns a position whose kings both lie on the long diagonal of the normal frame
// and its mirror image in that diagonal are numbered apart.
bool KingsOnFrameDiagonal(const TbTestPosition& p, int side) {
  int sk = side == 0 ? p.first.king : p.second.king, ok = side == 0 ? p.second.king : p.first.king;
  int q = tb_quadrant_xor[sk];
  sk ^= q;
  ok ^= q;
  return (sk & 7) == (sk >> 3) && (ok & 7) == (ok >> 3);
}

bool IsImageOf(const TbMaterial& m, const TbTestPosition& a, const TbTestPosition& b, bool pawns) {
  TbTestPosition upright = TbImages(m, a, pawns)[0];
  for (const TbTestPosition& image : TbImages(m, b, pawns)) {
    if (AreSameTbPosition(m, upright, image)) return true;
  }
  return false;
}

// Whether a pawn of the side to move could capture onto the en-passant square.
bool HasPawnDiagonallyBehind(const TbMaterial& m, int side, const TbTestPosition& p) {
  const bool mover_up = (side == 0) == (p.flip == 0);
  const TbPieceList& mover = side == 0 ? p.first : p.second;
  const int pawns = side == 0 ? m.first[0] : m.second[0];
  for (int i = 0; i < pawns; ++i) {
    int w = mover.pawns[i];
    if ((w >> 3) + (mover_up ? 1 : -1) == (p.ep >> 3) &&
        ((w & 7) - (p.ep & 7) == 1 || (p.ep & 7) - (w & 7) == 1)) {
      return true;
    }
  }
  return false;
}

void ReverseMenOfEachKind(const TbMaterial& m, TbTestPosition& p) {
  int32_t* first[5] = {p.first.pawns, p.first.knights, p.first.bishops, p.first.rooks, p.first.queens};
  int32_t* second[5] = {p.second.pawns, p.second.knights, p.second.bishops, p.second.rooks, p.second.queens};
  for (int k = 0; k < 5; ++k) {
    std::reverse(first[k], first[k] + m.first[k]);
    std::reverse(second[k], second[k] + m.second[k]);
  }
}

TEST_F(TbMembersTest, RandomLegalPositionsKeepTheSchemesPromises) {
  std::mt19937_64 rng(20261222);
  std::uniform_int_distribution<int> any_square(0, 63);
  for (int e = 1; e <= kLastTestedEntry; ++e) {
    const TableDescriptor& t = tb_catalogue[e];
    const TbMaterial m = TbMaterialOf(e);
    const bool symmetric = t.table_flags & kTbColourSymmetric;
    for (int side = 0; side < 2; ++side) {
      const IndexShape shape = TbShapeOf(e, side);
      const uint64_t stored = static_cast<uint64_t>(t.stored_entries[symmetric ? 0 : side]);
      for (int n = 0; n < kSamplesPerSide; ++n) {
        const bool ep = shape.en_passant && n % 3 == 0;
        const TbTestPosition p = RandomLegalTbPosition(m, side, ep, rng);
        const uint64_t index = IndexOf(e, side, p);
        const std::string where =
            std::string(t.signature) + " side " + std::to_string(side) + ": " + FormatTbPosition(m, p);
        ASSERT_EQ(index, ComputeReferenceTbIndex(shape, p.first, p.second, p.ep, p.flip)) << where;
        if (!(e == FindTbEntry("kpppkp") && side == 0 && ep)) {
          ASSERT_LT(index, stored) << where;
        }

        TbTestPosition reordered = p;
        ReverseMenOfEachKind(m, reordered);
        ASSERT_EQ(IndexOf(e, side, reordered), index) << "men reordered, " << where;

        ASSERT_EQ(IndexOf(e, side, TurnTbBoard(m, p)), index)
            << "board turned, colour flip inverted, " << where;

        std::set<uint64_t> image_indices;
        for (const TbTestPosition& image : TbImages(m, p, shape.pawns))
          image_indices.insert(IndexOf(e, side, image));
        ASSERT_LE(image_indices.size(), !shape.pawns && KingsOnFrameDiagonal(p, side) ? 2u : 1u) << where;
        ASSERT_TRUE(image_indices.count(index)) << where;

        if (!ep) {
          TbTestPosition other_ep = p;
          other_ep.ep = any_square(rng);
          if (!HasPawnDiagonallyBehind(m, side, other_ep) || !shape.en_passant) {
            ASSERT_EQ(IndexOf(e, side, other_ep), index)
                << "ep square " << other_ep.ep << " that no pawn takes, " << where;
          }
        }

        TbTestPosition decoded;
        ASSERT_TRUE(DecodeTbIndex(e, side, index, &decoded)) << where;
        ASSERT_TRUE(IsImageOf(m, decoded, p, shape.pawns))
            << where << " shares its index with " << FormatTbPosition(m, decoded);

        if (symmetric && side == 1) {
          ASSERT_EQ(IndexOf(e, 0, TbTestPosition{p.second, p.first, p.ep, p.flip ^ 1}), index)
              << "side 0 with the lists exchanged, " << where;
        }
      }
    }
  }
}

}  // namespace

namespace {

// The largest index of a legal position: the indices from the top of the space down,
// each turned back into its position, up to the first that is legal and numbered so.
uint64_t FindLargestLegalIndex(int entry, int side) {
  TbTestPosition p;
  int strays = 0;
  const uint64_t top = ComputeTbIndexSpace(TbShapeOf(entry, side)) - 1;
  const uint64_t index = FindLegalTbPositionAtOrBelow(entry, side, top, &p, &strays);
  // Only a position with two capturers is also decoded from an index that does not number it.
  EXPECT_EQ(strays, 0) << tb_catalogue[entry].signature << " side " << side;
  return index;
}

// Some of the six-man sides whose stored count falls short of their space: one or more of
// each shape; the sanitizer build walks only these of the six-man tables.
bool IsSampledSixManSide(int entry, int side) {
  const struct {
    const char* signature;
    int side;
  } kSampled[] = {{"kbnknn", 0}, {"kbbkbn", 1}, {"kppkpp", 0}, {"kppkpp", 1}, {"kbnknp", 0},
                  {"krpkbn", 1}, {"krrkpp", 0}, {"kqbkqp", 1}, {"kqrrkn", 0}, {"kqrbkn", 0},
                  {"krppkp", 0}, {"kbnpkn", 0}, {"kpppkr", 1}, {"kqqqkp", 0}};
  for (const auto& s : kSampled) {
    if (side == s.side && std::string(tb_catalogue[entry].signature) == s.signature) return true;
  }
  return false;
}

TEST_F(TbMembersTest, StoredCountsEndAfterTheLastLegalPosition) {
  const int kpppkp = FindTbEntry("kpppkp");
  for (int e = 1; e < kTbCatalogueEntries; ++e) {
    for (int side = 0; side < 2; ++side) {
      if (e == kpppkp) continue;
      if (kSanitizerBuild && e >= kTbFirstSixManEntry && !IsSampledSixManSide(e, side)) continue;
      EXPECT_EQ(static_cast<uint64_t>(tb_catalogue[e].stored_entries[side]),
                FindLargestLegalIndex(e, side) + 1)
          << tb_catalogue[e].signature << " side " << side;
    }
  }
}

// kpppkp stores fewer side-0 entries than its legal en-passant positions reach, and
// more side-1 entries than its space.
TEST_F(TbMembersTest, KpppkpStoredCountsAndTheirSpaces) {
  const int e = FindTbEntry("kpppkp");
  const TbMaterial m = TbMaterialOf(e);
  const IndexShape shape = TbShapeOf(e, 0);
  const uint64_t stored = static_cast<uint64_t>(tb_catalogue[e].stored_entries[0]);
  EXPECT_EQ(stored, 1196632735u);
  EXPECT_EQ(FindLargestLegalIndex(e, 0), 1196695342u);
  int legal_past_stored = 0;
  for (uint64_t index = stored; index < ComputeTbIndexSpace(shape); ++index) {
    TbTestPosition p;
    ASSERT_TRUE(DecodeTbIndex(e, 0, index, &p));
    if (!IsLegalTbPosition(m, 0, p) ||
        ComputeReferenceTbIndex(shape, p.first, p.second, p.ep, p.flip) != index)
      continue;
    ++legal_past_stored;
    // The side-to-move king on d8 of the frame, the other king on a8, b8, f8, g8 or h8.
    ASSERT_EQ(p.first.king, D8) << FormatTbPosition(m, p);
    ASSERT_TRUE(p.second.king == A8 || p.second.king == B8 || p.second.king >= F8) << FormatTbPosition(m, p);
  }
  EXPECT_EQ(legal_past_stored, 57179);
  EXPECT_EQ(tb_catalogue[e].stored_entries[1], 1349124426);
  EXPECT_EQ(FindLargestLegalIndex(e, 1) + 1, ComputeTbIndexSpace(TbShapeOf(e, 1)));
  EXPECT_EQ(ComputeTbIndexSpace(TbShapeOf(e, 1)), 1348100424u);
}

// Kings in contact, a man where its group may not stand, a pawn on rank 1 or 8, a square
// off the board, an en-passant square without the pawn that stepped: no index, and no
// read outside the tables (the sanitizer build checks that).
TEST_F(TbMembersTest, PositionsOutsideTheContractGetNoIndex) {
  const struct {
    const char* signature;
    int side;
    const char* first;
    const char* second;
    const char* ep;
  } kOutside[] = {
      {"kqk", 0, "Ke1 Qd1", "Ke2", ""},                   // kings in contact
      {"kpk", 1, "Ke4 Pa2", "Kd5", ""},                   // kings in contact, pawn table
      {"kqk", 0, "Ke1 Qd7", "Ke8", ""},                   // queen next to the other king
      {"knk", 0, "Ke1 Nf6", "Ke8", ""},                   // knight giving check by contact
      {"kpk", 0, "Ke1 Pd7", "Ke8", ""},                   // pawn giving check by contact
      {"kpk", 0, "Ke1 Pe8", "Ka8", ""},                   // pawn on rank 8
      {"kpk", 1, "Ke1 Pe1", "Ka8", ""},                   // pawn on rank 1, numbered upside down
      {"kqkp", 0, "Ke1 Qa1", "Ke8 Pb8", ""},              // the other side's pawn on rank 8
      {"kpkp", 0, "Ke1 Pe5", "Ke8 Pa5", "d6"},            // no pawn stepped to d5
      {"knnknn", 1, "Ke1 Nb1 Ng1", "Kd2 Nb8 Ng8", ""},    // six men, kings in contact
      {"kqqpkq", 0, "Ke1 Qd1 Qf7 Pa2", "Ke8 Qg8", ""},    // queen next to the other king
      {"kppkpp", 1, "Ke1 Pd1 Pe4", "Ke8 Pd5 Pe5", ""},    // a pawn on rank 1 among the digits
      {"kpppkp", 1, "Ke1 Pa2 Pb2 Pc2", "Ke8 Pd1", ""},    // the group's pawn on rank 1
      {"krppkp", 0, "Ke1 Ra1 Pe5 Ph2", "Ke8 Pa5", "d6"},  // no pawn stepped to d5
  };
  for (const auto& row : kOutside) {
    int e = FindTbEntry(row.signature);
    TbPieceList first = ParseTbMen(row.first), second = ParseTbMen(row.second);
    int ep = *row.ep ? ParseTbSquare(row.ep) : kTbNoEnPassant;
    EXPECT_EQ(tb_catalogue[e].index_fn[row.side](first, second, ep, 0), kTbNoIndex)
        << row.signature << " " << row.first << " / " << row.second;
  }
  TbPieceList off_board = ParseTbMen("Ke1 Qd1"), king = ParseTbMen("Ke8");
  off_board.queens[0] = 64;
  EXPECT_EQ(ComputeTbIndexKqkWhiteToMove(off_board, king, kTbNoEnPassant, 0), kTbNoIndex);
  off_board.queens[0] = -1;
  EXPECT_EQ(ComputeTbIndexKqkWhiteToMove(off_board, king, kTbNoEnPassant, 0), kTbNoIndex);

  // Any lists at all, and any en-passant and flip arguments: every member answers, some
  // with no index.
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int> square(-2, 65), number(-300, 300);
  int no_index = 0;
  for (int e = 1; e <= kLastTestedEntry; ++e) {
    for (int n = 0; n < 20; ++n) {
      TbPieceList lists[2];
      for (TbPieceList& l : lists) {
        int32_t* slots = &l.pawns[0];
        for (int i = 0; i < 16; ++i) slots[i] = n < 10 ? square(rng) & 63 : square(rng);
      }
      for (int side = 0; side < 2; ++side) {
        no_index +=
            tb_catalogue[e].index_fn[side](lists[0], lists[1], number(rng), number(rng)) == kTbNoIndex;
      }
    }
  }
  EXPECT_GT(no_index, 0);
}

}  // namespace
