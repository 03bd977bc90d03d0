/*
 * Turns move texts into packed moves and packed moves into texts, and checks that the two
 * directions agree. A test begins with SetTestPosition, which loads the shared search_context and
 * returns the side to move; that side and ply 1 then go to the parsers and the formatter. In the
 * parser calls the argument after the side silences the refusal message, and the last one takes
 * the candidates from the ponder list instead of the position. Output form and ponder count are
 * globals, so they are changed through ScopedValue and do not leak into the next check.
 */
#include "core/notation.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "core/legality.h"
#include "core/movegen.h"
#include "interface/cmd_settings.h"
#include "search/ponder.h"
#include "support/scoped_value.h"
#include "support/test_positions.h"

namespace {

// One text read in one position. An expected value of 0 means the text is refused. A null message
// and an empty one compare alike in the loop: both require that nothing is printed, so the empty
// text is a refusal without a message.
struct ParseCase {
  const char* fen;
  const char* text;
  PackedMove expected;
  const char* message;  // printed when the text is refused
};

// Each case is read with messages on, then with messages off, and, if it looks like two squares,
// once more by the coordinate reader. All readings must give the same move.
TEST(Notation, ParsesSanAndCoordinateTexts) {
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
  // The back ranks hold only kings and rooks and all four castling rights are set, so both wings
  // are open to either side. The same board with the white king-side right removed must refuse
  // O-O.
  const char* castle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
  // A queen on e8 checks the king on a8 along the rank, a knight there does not. That is why
  // e7e8q+ is accepted and e7e8n+ refused. Leaving out the promotion piece is ambiguous in the
  // short form (e8) but plainly illegal in coordinates (e7e8).
  const char* promo = "k7/4P3/8/8/8/8/8/K7 w - -";
  // The knights on b1 and f3 both reach d2, so Nd2 needs a file letter to name one move.
  const char* knights = "4k3/8/8/8/8/5N2/8/1N2K3 w - -";
  // The marks are not treated alike: a plus sign on a move that gives no check is refused (Nf3+),
  // while a mate sign on a move that does not mate is accepted (Nf3#). A capture sign needs a
  // capture, so Nxf3 fails in the start position. A lower-case b can be a pawn's file or the
  // bishop: b4 is the pawn from b2, but bb5 is the bishop from c4, as White has no pawn there.
  const ParseCase cases[] = {
      {start, "e4", PackMove(E2, E4, kPawn), nullptr},
      {start, "e2e4", PackMove(E2, E4, kPawn), nullptr},
      {start, "Pe4", PackMove(E2, E4, kPawn), nullptr},
      {start, "pe4", PackMove(E2, E4, kPawn), nullptr},
      {start, "Nf3", PackMove(G1, F3, kKnight), nullptr},
      {start, "Ngf3", PackMove(G1, F3, kKnight), nullptr},
      {start, "N1f3", PackMove(G1, F3, kKnight), nullptr},
      {start, "Ng1f3", PackMove(G1, F3, kKnight), nullptr},
      {start, "Nf3#", PackMove(G1, F3, kKnight), nullptr},
      {start, "e5", 0, "Illegal move: e5\n"},
      {start, "Nf3+", 0, "Illegal move: Nf3+\n"},
      {start, "Nxf3", 0, "Illegal move: Nxf3\n"},
      {start, "N%f3", 0, "Illegal move (unrecognizable): N%f3\n"},
      {start, "Nga3", 0, "Illegal move: Nga3\n"},
      {start, "e2e5", 0, "Illegal move: e2e5\n"},
      {start, "", 0, ""},
      {castle, "O-O", PackMove(E1, G1, kKing), nullptr},
      {castle, "0-0", PackMove(E1, G1, kKing), nullptr},
      {castle, "o-o-o", PackMove(E1, C1, kKing), nullptr},
      {castle, "O-O-O+", PackMove(E1, C1, kKing), nullptr},
      {castle, "e1g1", PackMove(E1, G1, kKing), nullptr},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "O-O", PackMove(E8, G8, kKing), nullptr},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq -", "O-O", 0, "Illegal move: O-O\n"},
      {castle, "R", 0, "Illegal move (ambiguous): R\n"},
      {promo, "e8", 0, "Illegal move (ambiguous): e8\n"},
      {promo, "e8=Q", PackMove(E7, E8, kPawn, 0, kQueen), nullptr},
      {promo, "e8=q", PackMove(E7, E8, kPawn, 0, kQueen), nullptr},
      {promo, "e8=N", PackMove(E7, E8, kPawn, 0, kKnight), nullptr},
      {promo, "e7e8q", PackMove(E7, E8, kPawn, 0, kQueen), nullptr},
      {promo, "e7e8=Q", PackMove(E7, E8, kPawn, 0, kQueen), nullptr},
      {promo, "e7e8", 0, "Illegal move: e7e8\n"},
      {promo, "e7e8x", 0, "Illegal move: e7e8x\n"},
      {promo, "e8=Q+", PackMove(E7, E8, kPawn, 0, kQueen), nullptr},
      {knights, "Nd2", 0, "Illegal move (ambiguous): Nd2\n"},
      {knights, "Nbd2", PackMove(B1, D2, kKnight), nullptr},
      {knights, "Nfd2", PackMove(F3, D2, kKnight), nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w - -", "Kd3", 0, "Illegal move: Kd3\n"},
      {"4k3/8/8/1p6/2B5/8/8/4K3 w - -", "bb5", PackMove(C4, B5, kBishop, kPawn), nullptr},
      {"4k3/8/8/8/8/8/1P6/4K3 w - -", "b4", PackMove(B2, B4, kPawn), nullptr},
      {"4k3/8/8/8/8/2p5/1P6/4K3 w - -", "bxc3", PackMove(B2, C3, kPawn, kPawn), nullptr},
      {"4k3/8/8/8/8/2p5/1P6/4K3 w - -", "bc3", PackMove(B2, C3, kPawn, kPawn), nullptr},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "exd6", PackMove(E5, D6, kPawn, 1), nullptr},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", PackMove(E5, D6, kPawn, 1), nullptr},
      {"4k3/8/8/8/8/8/4r3/4K3 w - -", "Kd1", PackMove(E1, D1, kKing), nullptr},
      {"4k3/8/8/8/8/8/4r3/4K3 w - -", "Kf2", 0, "Illegal move: Kf2\n"},
      {"4k3/8/8/8/8/8/8/R3K3 w - -", "Ra8+", PackMove(A1, A8, kRook), nullptr},
      // The long form's separator.
      {start, "e2-e4", PackMove(E2, E4, kPawn), nullptr},
      {start, "Ng1-f3", PackMove(G1, F3, kKnight), nullptr},
      // Squares off the board name no move, even where one pawn move is left on the file.
      {"4k3/8/8/8/8/4P3/8/4K3 w - -", "e9e9", 0, "Illegal move (unrecognizable): e9e9\n"},
      {"4k3/8/8/8/8/4P3/8/4K3 w - -", "e3e0", 0, "Illegal move (unrecognizable): e3e0\n"},
      {"4k3/8/8/8/8/4P3/8/4K3 w - -", "e39", 0, "Illegal move (unrecognizable): e39\n"},
      {"4k3/8/8/8/8/4P3/8/4K3 w - -", "e3e4e5", 0, "Illegal move: e3e4e5\n"},
      {start, "c283", 0, "Illegal move (unrecognizable): c283\n"},
      {start, "Ng1g1f3", 0, "Illegal move (unrecognizable): Ng1g1f3\n"},
      // Coordinates with the check or mate mark the long output form writes.
      {"3k4/8/4P3/8/8/8/8/4K3 w - -", "e6e7+", PackMove(E6, E7, kPawn), nullptr},
      {"3k4/8/4P3/8/8/8/8/4K3 w - -", "e6e7#", PackMove(E6, E7, kPawn), nullptr},
      {start, "e2e4+", 0, "Illegal move: e2e4+\n"},
      {start, "e2e4#", PackMove(E2, E4, kPawn), nullptr},
      {start, "e2e4+x", 0, "Illegal move: e2e4+x\n"},
      {promo, "e7e8q+", PackMove(E7, E8, kPawn, 0, kQueen), nullptr},
      {promo, "e7e8=Q+", PackMove(E7, E8, kPawn, 0, kQueen), nullptr},
      {promo, "e7e8=Q#", PackMove(E7, E8, kPawn, 0, kQueen), nullptr},
      {promo, "e7e8n+", 0, "Illegal move: e7e8n+\n"},
      {promo, "e7e8+", 0, "Illegal move: e7e8+\n"},
      {promo, "e7e8=", 0, "Illegal move: e7e8=\n"},
      {promo, "e7e8qq", 0, "Illegal move: e7e8qq\n"},
  };
  for (const ParseCase& c : cases) {
    int side = SetTestPosition(c.fen);
    // Standard output is captured around the parser call alone, so the comparison sees the refusal
    // message and nothing else.
    testing::internal::CaptureStdout();
    PackedMove got = ParseSanMove(search_context, c.text, 1, side, 0, 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(got, c.expected) << c.fen << " " << c.text;
    EXPECT_EQ(out, c.message ? c.message : "") << c.fen << " " << c.text;
    testing::internal::CaptureStdout();
    // With the silencing argument set the result stays the same, but even a refused text prints
    // nothing.
    EXPECT_EQ(ParseSanMove(search_context, c.text, 1, side, 1, 0), c.expected);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string text = c.text;
    // Texts shaped as two squares read the same through the coordinate reader.
    if (text.size() >= 4 && text[0] >= 'a' && text[0] <= 'h' && text[2] >= 'a' && text[2] <= 'h' &&
        std::isdigit(static_cast<unsigned char>(text[1])) &&
        std::isdigit(static_cast<unsigned char>(text[3]))) {
      // Only texts with file letters first and third and digits second and fourth come here. Thus
      // e7e8q+ and the off-board e9e9 are read again, while e2-e4 is not, since its third
      // character is a hyphen. The length test comes first and keeps the indexing inside short
      // texts.
      EXPECT_EQ(ParseCoordinateMove(search_context, c.text, 1, side, 1, 0), c.expected)
          << c.fen << " " << c.text;
    }
  }
}

// Castling moves two pieces and touches the rights, so a trial move that was not taken back
// completely would show up in the byte comparison of the board or of the state at ply 1, the ply
// handed to the parser.
TEST(Notation, ParsingLeavesThePositionAlone) {
  int side = SetTestPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  const BoardState before = search_context->current_board;
  const PlyState state = search_context->ply_state[1];
  // The text must be accepted first; a refusal could leave the position untouched without proving
  // anything.
  EXPECT_NE(ParseSanMove(search_context, "O-O", 1, side, 1, 0), 0u);
  EXPECT_EQ(std::memcmp(&before, &search_context->current_board, sizeof before), 0);
  EXPECT_EQ(std::memcmp(&state, &search_context->ply_state[1], sizeof state), 0);
}

TEST(Notation, PonderListSuppliesTheCandidates) {
  int side = SetTestPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  pondering_legal_moves[0] = PackMove(D2, D4, kPawn);
  // An empty slot in the middle of the list. The knight move stands behind it, so a reader that
  // stopped at the first 0 would miss Nf3.
  pondering_legal_moves[1] = 0;
  pondering_legal_moves[2] = PackMove(G1, F3, kKnight);
  // The count covers the empty slot too: three slots, two moves.
  ScopedValue saved_list(pondering_legal_count, 3);
  EXPECT_EQ(ParseSanMove(search_context, "Nf3", 1, side, 1, 1), PackMove(G1, F3, kKnight));
  // e4 is legal on the board but not in the list, so it is refused: the list replaces move
  // generation here and does not add to it.
  EXPECT_EQ(ParseSanMove(search_context, "e4", 1, side, 1, 1), 0u);
  EXPECT_EQ(ParseCoordinateMove(search_context, "d2d4", 1, side, 1, 1), PackMove(D2, D4, kPawn));
  // The only pawn move on the d file is no answer to a text with a square off the board.
  EXPECT_EQ(ParseSanMove(search_context, "d9d9", 1, side, 1, 1), 0u);
  EXPECT_EQ(ParseSanMove(search_context, "d2d0", 1, side, 1, 1), 0u);
}

// The short text names the origin only as far as needed: the file if that separates the pieces
// (Nbd2), the rank if they share a file (N1f2 with knights on d1 and d3). A pawn capture keeps its
// file, as in exd6.
TEST(Notation, FormatsShortestText) {
  const struct {
    const char* fen;
    PackedMove move;
    const char* text;
    // The long form spells out the origin square, except for castling and the null move, which
    // read the same in both forms.
    const char* long_text;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", PackMove(G1, F3, kKnight), "Nf3", "Ng1f3"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", PackMove(E2, E4, kPawn), "e4", "e2e4"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", PackMove(B1, D2, kKnight), "Nbd2", "Nb1d2"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", PackMove(F3, D2, kKnight), "Nfd2", "Nf3d2"},
      {"4k3/8/8/8/8/3N4/8/3NK3 w - -", PackMove(D1, F2, kKnight), "N1f2", "Nd1f2"},
      {"4k3/8/8/8/8/5N2/3p4/1N2K3 w - -", PackMove(B1, D2, kKnight, kPawn), "Nbxd2", "Nb1xd2"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", PackMove(E5, D6, kPawn, 1), "exd6", "e5xd6"},
      {"3rk3/4P3/8/8/8/8/8/4K3 w - -", PackMove(E7, D8, kPawn, kRook, kQueen), "exd8=Q+", "e7xd8=Q+"},
      {"k7/4P3/8/8/8/8/8/K7 w - -", PackMove(E7, E8, kPawn, 0, kQueen), "e8=Q+", "e7e8=Q+"},
      {"3k4/8/4P3/8/8/8/8/4K3 w - -", PackMove(E6, E7, kPawn), "e7+", "e6e7+"},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -", PackMove(H5, F7, kQueen, kPawn),
       "Qxf7#", "Qh5xf7#"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", PackMove(E1, G1, kKing), "O-O", "O-O"},
      {"4k3/8/8/8/8/8/8/R3K3 w Q -", PackMove(E1, C1, kKing), "O-O-O", "O-O-O"},
      {"3k4/8/8/8/8/8/8/R3K3 w Q -", PackMove(E1, C1, kKing), "O-O-O+", "O-O-O+"},
      {"4k3/8/8/8/8/8/8/4K3 w - -", 0, "null", "null"},
  };
  for (const auto& c : cases) {
    int side = SetTestPosition(c.fen);
    // Taken before either form is written and compared after both, so a formatter that left the
    // board changed is caught whichever form did it.
    const BoardState before = search_context->current_board;
    EXPECT_STREQ(FormatMoveText(search_context, c.move, 1, side), c.text) << c.fen;
    {
      // The inner block ends the long form before the next case, whose first check expects the
      // short text.
      ScopedValue long_form(long_algebraic_output, 1);
      EXPECT_STREQ(FormatMoveText(search_context, c.move, 1, side), c.long_text) << c.fen;
    }
    EXPECT_EQ(std::memcmp(&before, &search_context->current_board, sizeof before), 0);
    // Move 0 is written as "null", which is output only here and is not read back.
    if (c.move) {
      EXPECT_EQ(ParseSanMove(search_context, c.text, 1, side, 1, 0), c.move) << c.text;
      EXPECT_EQ(ParseSanMove(search_context, c.long_text, 1, side, 1, 0), c.move) << c.long_text;
    }
  }
}

TEST(Notation, EveryWrittenMoveReadsBackInBothOutputForms) {
  // Checks, mates, captures, castling, en passant and promotions by both sides: each
  // legal move written short and long reads back to the same move, as a replay of the
  // game record needs.
  const char* positions[] = {
      "3k4/8/4P3/8/8/8/8/4K3 w - -",
      "6k1/5P2/6K1/8/8/8/8/8 w - -",
      "k7/4P3/8/8/8/8/8/K7 w - -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
      "1n2k3/1P6/8/3pP3/8/8/6p1/R3K2R w KQ d6",
      "4k3/1P6/8/8/8/8/6p1/4K2R b K -",
      "8/8/8/8/8/3k4/4p3/2K5 b - -",
  };
  for (const char* fen : positions) {
    int side = SetTestPosition(fen);
    PackedMove list[256];
    // The captures are written first, and the end they return is where the quiet moves start. The
    // range from list to end therefore holds both kinds without a gap.
    PackedMove* end =
        ListQuietMoves(search_context, 1, side, ListCaptureMoves(search_context, 1, side, list));
    for (PackedMove* m = list; m < end; m++) {
      // The lists can hold moves that leave the own king attacked. Those have no text to read back
      // and are passed over.
      if (!IsMoveLegal(search_context, 1, side, *m)) continue;
      for (int long_form : {0, 1}) {
        ScopedValue form(long_algebraic_output, long_form);
        const std::string text = FormatMoveText(search_context, *m, 1, side);
        // In the first position the pawn's step to e7 checks the king on d8, so it is written e7+
        // and e6e7+, and both must return the same packed move.
        EXPECT_EQ(ParseSanMove(search_context, text.c_str(), 1, side, 1, 0), *m) << fen << " " << text;
      }
    }
  }
}

}  // namespace
