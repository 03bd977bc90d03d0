/*
 * Draws the board model as text. The framed diagram takes its cells from the board array, while
 * the paired picture tests each square of two Bitboards through square_bit, so the masks must be
 * filled first. Both loops run from rank index 7 down to 0, which puts rank 8 at the top.
 */
#include "core/diagram.h"

#include "core/printer.h"

namespace {

// Cell text by signed piece code + 7.
constexpr const char* kCellText[15] = {"<Q>", "<R>", "<B>", "   ", "<K>", "<N>", "<P>", "",
                                       "-P-", "-N-", "-K-", "   ", "-B-", "-R-", "-Q-"};

}  // namespace

void PrintBoardDiagram(FILE* stream, BoardState position) {
  std::fputs("\n       +---+---+---+---+---+---+---+---+\n", stream);
  for (int rank = 7; rank >= 0; rank--) {
    std::fprintf(stream, "   %2d  ", rank + 1);
    for (int file = 0; file < 8; file++) {
      int code = position.board[SquareAt(rank, file)];
      // The offset maps codes -7 to 7 onto entries 0 to 14: a black pawn, -1, reads entry 6.
      const char* cell = kCellText[code + 7];
      // The table's entry for 0 is an empty string and would narrow the cell. Dark squares get the
      // dot, starting with a1, where rank + file is 0.
      if (code == 0) cell = (rank + file) % 2 == 0 ? " . " : "   ";
      std::fprintf(stream, "|%s", cell);
    }
    std::fputs("|\n", stream);
    std::fputs("       +---+---+---+---+---+---+---+---+\n", stream);
  }
  std::fputs("         a   b   c   d   e   f   g   h\n\n", stream);
}

void PrintBitboardPair(Bitboard first, Bitboard second) {
  for (int rank = 7; rank >= 0; rank--) {
    int start = SquareAt(rank, 0);
    std::printf("  %2d ", start);
    for (int file = 0; file < 8; file++) std::printf("%s", first & square_bit[start + file] ? "X " : "- ");
    std::printf("     %2d ", start);
    for (int file = 0; file < 8; file++) std::printf("%s", second & square_bit[start + file] ? "X " : "- ");
    std::printf("\n");
  }
  std::fflush(stdout);
}

void PrintMoveFields(const char* label, PackedMove move) {
  PrintForClass(kShowAlways, "%s  piece=%d, from=%d, to=%d, captured=%d, promote=%d\n", label,
                MovePiece(move), MoveFrom(move), MoveTo(move), MoveCaptured(move), MovePromote(move));
}
