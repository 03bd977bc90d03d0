/*
 * Feeds FEN texts to ReadFen and checks the printed message, the board, ply state 0 and the global
 * wtm. A text may be accepted, accepted with a complaint about one field, or refused. A refusal
 * normally sets up the text stored in start_fen, or the standard array if that is empty or bad
 * itself; FenRefusal::kKeepPosition leaves the game as it was instead. The tests share
 * search_context, wtm and start_fen, so a test that stores a start text must empty it again.
 */
#include "core/fen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/bits.h"
#include "core/keys.h"
#include "core/makemove.h"
#include "interface/mainloop.h"
#include "support/test_positions.h"

namespace {

const char* const kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Returns only what ReadFen printed and drops its result. With the default refusal mode a bad text
// therefore changes the position to the fallback one.
std::string ReadFenOutput(const char* fen, int keep = 0) {
  testing::internal::CaptureStdout();
  ReadFen(fen, keep);
  return testing::internal::GetCapturedStdout();
}

BoardState StandardStart() {
  EnsureEngineInitialised();
  // SetUpStartPosition prefers a stored text, so the buffer must be empty to get the standard
  // array.
  start_fen[0] = '\0';
  SetUpStartPosition(&search_context->ply_state[0]);
  return search_context->current_board;
}

// Compares whole records byte by byte, so keys, counters and rotated occupancies all have to
// agree.
bool SameBoard(const BoardState& a, const BoardState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Fen, StartFenEqualsStartPosition) {
  const BoardState start = StandardStart();
  EXPECT_EQ(ReadFenOutput(kStartFen), "");
  EXPECT_TRUE(SameBoard(start, search_context->current_board));
  EXPECT_EQ(search_context->ply_state[0].white_castling, 3);
  EXPECT_EQ(search_context->ply_state[0].black_castling, 3);
  EXPECT_EQ(search_context->seen_keys_top, 0);
  EXPECT_EQ(search_context->seen_keys[0], start.hash_key);
  EXPECT_EQ(wtm, 1);
}

TEST(Fen, SameKeysAsMakingTheMoves) {
  // Each FEN names the position after the moves; a target no pawn can take is dropped
  // by both routes.
  const struct {
    const char* fen;
    // Shorter lines leave the remaining entries 0, which the loop below takes as the end.
    PackedMove moves[4];
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", {PackMove(E2, E4, kPawn)}},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
       {PackMove(E2, E4, kPawn), PackMove(D7, D5, kPawn), PackMove(E4, E5, kPawn), PackMove(F7, F5, kPawn)}},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
       {PackMove(G1, F3, kKnight), PackMove(G8, F6, kKnight), PackMove(F3, G1, kKnight), PackMove(F6, G8, kKnight)}},
      {"rnbqkbnr/pppppppp/8/8/8/7N/PPPPPPPP/RNBQKBR1 w Qkq -", {PackMove(G1, H3, kKnight), PackMove(G8, H6, kKnight),
                                                               PackMove(H1, G1, kRook), PackMove(H6, G8, kKnight)}},
  };
  for (const auto& c : cases) {
    StandardStart();
    int side = 1;
    for (PackedMove m : c.moves) {
      if (!m) break;
      ApplyRootMove(search_context, m, side);
      side = !side;
    }
    // Both records are copied because the next ReadFen overwrites the board and ply state 0.
    const BoardState played = search_context->current_board;
    const PlyState played_state = search_context->ply_state[0];
    ReadFenOutput(c.fen);
    EXPECT_EQ(played.hash_key, search_context->current_board.hash_key) << c.fen;
    EXPECT_EQ(played.pawn_hash_key, search_context->current_board.pawn_hash_key) << c.fen;
    // After e2e4 no black pawn can take on e3, so both sides hold 0; after f7f5 the pawn on e5
    // can, so both hold f6.
    EXPECT_EQ(played_state.ep_square, search_context->ply_state[0].ep_square) << c.fen;
    EXPECT_EQ(wtm, side) << c.fen;
  }
}

// These texts are all accepted, even those that print a message. A bad side field leaves Black to
// move, a dash ends the castling field, and an unknown castling letter is reported and skipped:
// KXq still gives White 1 and Black 2. King side is 1, queen side 2, both 3. An en passant target
// survives only if a pawn can take there, the right side is on move and the origin square is
// empty.
TEST(Fen, FieldMessagesAndDefaults) {
  const struct {
    const char* fen;
    const char* output;
    int side, white_castling, black_castling, ep;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 b - -", "", 0, 0, 0, 0},
      {"4k3/8/8/8/8/8/8/4K3", "side to move is bad\n", 0, 0, 0, 0},
      {"4k3/8/8/8/8/8/8/4K3 x - -", "side to move is bad\n", 0, 0, 0, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "", 1, 3, 3, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KKq -", "", 1, 1, 2, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KXq -", "castling status is bad.\n", 1, 1, 2, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w -Kq -", "", 1, 0, 0, 0},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 5 40", "", 1, 0, 0, D6},
      {"4k3/8/8/P2p4/8/8/8/4K3 w - d6", "", 1, 0, 0, 0},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d5", "enpassant status is bad (must be on 3rd/6th rank only.\n", 1, 0, 0, 0},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - z9", "enpassant status is bad.\n", 1, 0, 0, 0},
      {"4k3/8/8/3pP3/8/8/8/4K3 b - d6", "", 0, 0, 0, 0},           // wrong side for that target
      {"4k3/3p4/8/3pP3/8/8/8/4K3 w - d6", "", 1, 0, 0, 0},         // origin square still holds a pawn
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3", "", 0, 0, 0, D3},
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - -", "", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadFenOutput(c.fen), c.output) << c.fen;
    const PlyState& s = search_context->ply_state[0];
    EXPECT_EQ(wtm, c.side) << c.fen;
    EXPECT_EQ(s.white_castling, c.white_castling) << c.fen;
    EXPECT_EQ(s.black_castling, c.black_castling) << c.fen;
    EXPECT_EQ(s.ep_square, c.ep) << c.fen;
    // The counters at the end of the text are not taken over: the case ending in "5 40" gives 0 as
    // well.
    EXPECT_EQ(s.reversible_plies, 0) << c.fen;
    if (c.ep) {
      PlyState none = s;
      none.ep_square = 0;
      // The key is saved first because the rebuild without the target overwrites the board. The
      // two keys may differ by the en passant key alone.
      uint64_t key = search_context->current_board.hash_key;
      RebuildBoardState(&none);
      EXPECT_EQ(key ^ search_context->current_board.hash_key, en_passant_keys[c.ep]);
    }
  }
}

// Unlike an impossible position, a rank of more than eight squares does not trigger the fallback,
// even in the default mode. The three texts reach nine squares with nine pawns, with the digits 4
// and 5, and with 7, a rook and 1.
TEST(Fen, OverfullRankLeavesThePosition) {
  ReadFen("4k3/8/8/8/8/8/8/4K3 b - -");
  const BoardState before = search_context->current_board;
  const PlyState state = search_context->ply_state[0];
  for (const char* fen : {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "4k3/8/45/8/8/8/8/4K3 w - -",
                          "4k3/8/7r1/8/8/8/8/4K3 w - -"}) {
    EXPECT_EQ(ReadFenOutput(fen), "more than 8 squares on one rank\n") << fen;
    EXPECT_TRUE(SameBoard(before, search_context->current_board)) << fen;
    EXPECT_EQ(std::memcmp(&state, &search_context->ply_state[0], sizeof state), 0);
    // The position read first has Black to move while the refused texts name White, so a side
    // field taken over by mistake would show.
    EXPECT_EQ(wtm, 0);
  }
}

// The impossible texts mostly name Black to move, so finding White on move shows that the fallback
// was set up. On the material limit: at 9 points a queen, 14 queens make 126 and fit a signed
// byte, while 15 make 135 and do not. A pawn counts as a possible queen, so 14 queens and a pawn
// are refused too.
TEST(Fen, ImpossiblePositionsFallBackToTheStart) {
  const BoardState start = StandardStart();
  const struct {
    const char* fen;
    const char* output;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K3 b KQkq -", "ERROR-- castling status does not match board position\n"},
      {"r3k2r/8/8/8/8/8/8/R4K1R b KQkq -", "ERROR-- castling status does not match board position\n"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", ""},
      {"8/8/8/8/8/8/8/4K3 b - -", "ERROR-- each side must have exactly one king\n"},
      {"4k3/8/8/8/8/8/8/3KK3 b - -", "ERROR-- each side must have exactly one king\n"},
      {"4k3/8/8/8/8/8/8/4K2P b - -", "ERROR-- pawns may not stand on the first or last rank\n"},
      {"4k3/pppppppp/p7/8/8/8/8/4K3 b - -", "ERROR-- more than 16 men or 8 pawns for one side\n"},
      {"4k*3/8/8/8/8/8/8/4K3 b - -", "ERROR-- each side must have exactly one king\n"},
      // The piece counters are signed bytes: 15 queens, or 14 and a pawn that may promote.
      {"7k/8/8/8/8/8/QQQQQQQQ/KQQQQQQQ b - -", "ERROR-- too much material for one side\n"},
      {"7k/8/8/8/8/P7/QQQQQQQQ/KQQQQQQ1 b - -", "ERROR-- too much material for one side\n"},
      {"qqqqqqqq/qqqqqqqk/8/8/8/8/8/7K w - -", "ERROR-- too much material for one side\n"},
      {"", "side to move is bad\nERROR-- each side must have exactly one king\n"},
  };
  for (const auto& c : cases) {
    std::string out = ReadFenOutput(c.fen);
    EXPECT_EQ(out, c.output) << c.fen;
    // An empty expected message marks a text that is accepted, so there is no fallback to check.
    if (c.output[0]) {
      EXPECT_TRUE(SameBoard(start, search_context->current_board)) << c.fen;
      EXPECT_EQ(wtm, 1) << c.fen;
      EXPECT_EQ(search_context->ply_state[0].white_castling, 3);
    }
  }
  // A star is no piece: it ends the field and places nothing.
  EXPECT_EQ(ReadFenOutput("4k3/8/8/8/8/8/8/4K2* b - -"), "");
  EXPECT_EQ(search_context->current_board.board[H1], 0);
  EXPECT_EQ(search_context->current_board.TotalPieces, 2);
}

TEST(Fen, SideNotOnMoveInCheck) {
  const BoardState start = StandardStart();
  // Accepting this position first replaces the start position, so the match below can only come
  // from the fallback.
  EXPECT_EQ(ReadFenOutput("4k3/8/8/8/8/8/8/4KR2 w - - 0 1"), "");
  // The rook on e7 attacks the king on e8 while White is to move, so White could take the king.
  EXPECT_EQ(ReadFenOutput("4k3/4R3/8/8/8/8/8/4K3 w - -"), "ERROR side not on move is in check!\n");
  EXPECT_TRUE(SameBoard(start, search_context->current_board));
  EXPECT_EQ(wtm, 1);
}

TEST(Fen, RefusedPositionCanLeaveTheGameAsItWas) {
  EnsureEngineInitialised();
  ReadFen("4k3/8/8/8/8/8/4P3/4K3 b - -");
  const BoardState before = search_context->current_board;
  const PlyState state = search_context->ply_state[0];
  // Set after the read, since an accepted text resets this counter to 0; a refused one must leave
  // the 5 alone.
  moves_since_book = 5;
  // 14 queens fit their counter; each refusal below leaves everything alone.
  EXPECT_EQ(ReadFenOutput("7k/8/8/8/8/8/QQQQQQQQ/KQQQQQQ1 b - -"), "");
  ReadFen("4k3/8/8/8/8/8/4P3/4K3 b - -");
  // The accepted queens position above reset the counter and replaced the board, so both are
  // prepared again.
  moves_since_book = 5;
  // The four texts are refused for different reasons: no kings, too much material, the side not on
  // move in check, and castling rights without rooks.
  for (const char* fen : {"8/8/8/8/8/8/8/8 w - -", "7k/8/8/8/8/8/QQQQQQQQ/KQQQQQQQ b - -",
                          "4k3/4R3/8/8/8/8/8/4K3 w - -", "r3k2r/8/8/8/8/8/8/4K3 w KQkq -"}) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ReadFen(fen, 0, FenRefusal::kKeepPosition)) << fen;
    EXPECT_NE(testing::internal::GetCapturedStdout(), "") << fen;
    EXPECT_TRUE(SameBoard(before, search_context->current_board)) << fen;
    EXPECT_EQ(std::memcmp(&state, &search_context->ply_state[0], sizeof state), 0) << fen;
    EXPECT_EQ(wtm, 0) << fen;
    EXPECT_EQ(moves_since_book, 5) << fen;
  }
}

TEST(Fen, GameStateResetsUnlessKept) {
  EnsureEngineInitialised();
  mate_score_seen = 32000;
  moves_since_book = 7;
  search_context->white_history[5] = 9;
  search_context->killer_pair[3][0] = 77;
  saved_line.pathl = 4;
  wtm = 1;
  // With keep set, the side to move stays as it was too: the text names Black, yet wtm remains 1.
  ReadFen("4k3/8/8/8/8/8/8/4K3 b - - 12 60", 1);
  EXPECT_EQ(wtm, 1);
  EXPECT_EQ(mate_score_seen, 32000);
  EXPECT_EQ(moves_since_book, 7);
  // The same text without keep takes Black's move from the text and clears the mate score, the
  // book counter, the history, the killers and the saved line.
  ReadFen("4k3/8/8/8/8/8/8/4K3 b - - 12 60");
  EXPECT_EQ(wtm, 0);
  EXPECT_EQ(mate_score_seen, 0);
  EXPECT_EQ(moves_since_book, 0);
  EXPECT_EQ(search_context->white_history[5], 0);
  EXPECT_EQ(search_context->killer_pair[3][0], 0u);
  EXPECT_EQ(saved_line.pathl, 0);
  EXPECT_EQ(search_context->ply_state[0].reversible_plies, 0);
}

TEST(Fen, StoredStartText) {
  EnsureEngineInitialised();
  std::strcpy(start_fen, "4k3/8/8/8/8/8/8/4K3 w - -;");
  SetUpStartPosition(&search_context->ply_state[0]);
  EXPECT_EQ(search_context->current_board.TotalPieces, 2);
  // A stored text that is accepted stays in the buffer for the next set-up.
  EXPECT_STREQ(start_fen, "4k3/8/8/8/8/8/8/4K3 w - -;");

  // A stored text that fails is dropped and the standard array set up, once.
  const BoardState start = [] {
    char saved[256];
    std::strcpy(saved, start_fen);
    // The stored text is set aside while the standard array is built for comparison, then put
    // back.
    start_fen[0] = '\0';
    SetUpStartPosition(&search_context->ply_state[0]);
    std::strcpy(start_fen, saved);
    return search_context->current_board;
  }();
  // White has no king here, so the stored text itself is refused.
  std::strcpy(start_fen, "4k3/8/8/8/8/8/8/8 w - -");
  testing::internal::CaptureStdout();
  SetUpStartPosition(&search_context->ply_state[0]);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR-- each side must have exactly one king\n");
  // Emptying the buffer is what keeps the same bad text from being tried and reported again.
  EXPECT_STREQ(start_fen, "");
  EXPECT_TRUE(SameBoard(start, search_context->current_board));
  EXPECT_EQ(wtm, 1);

  // A bad setboard text falls back to a good stored start text.
  std::strcpy(start_fen, "4k3/8/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(ReadFenOutput("8/8/8/8/8/8/8/8 w - -"), "ERROR-- each side must have exactly one king\n");
  EXPECT_EQ(search_context->current_board.TotalPieces, 2);

  // A stored text with Black to move, and in check: each fallback to it keeps Black to
  // move, so White can never take the king.
  std::strcpy(start_fen, "k7/R7/4K3/8/8/8/8/8 b - -");
  for (const char* fen : {"8/8/8/8/8/8/8/8 w - -", "r3k2r/8/8/8/8/8/8/4K3 w KQkq -", "4k3/4R3/8/8/8/8/8/4K3 w - -"}) {
    // Starts from White on move, so the 0 expected below has to come from the fallback and not
    // from an earlier pass.
    wtm = 1;
    ReadFenOutput(fen);
    EXPECT_EQ(wtm, 0) << fen;
    EXPECT_EQ(search_context->current_board.board[A7], kRook) << fen;
    // Black's king on a8 is in check from a7, which is allowed only while Black is on move; with
    // wtm left at 1 this would report a fault.
    EXPECT_EQ(FindPositionFault(wtm), nullptr) << fen;
  }
  // Later tests expect the standard array, so no start text may remain stored.
  start_fen[0] = '\0';
}

}  // namespace
