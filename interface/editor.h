// The position editor: a line editor that changes the game position square by square
// ("white", "black", "c", "#", "d", a man and a square, "end" or "."), then derives the
// castling rights and rebuilds the position; and the "edit" command around it, which
// makes the result the game's start position. xboard's edit mode sends the same lines.
#pragma once

#include "core/context.h"

// Reads editor lines from the command stream until "end", "." or the end of input.
// A position the FEN reader would refuse (with the side to move now) is not accepted:
// its reason is printed and editing goes on; a second "end" (or ".") right after the
// refusal, the end of input, or a front end that takes "." as done (told with
// "tellusererror") gives way to the position from before. Answers true when the edited
// position stands.
bool RunPositionEditor();

// "edit": runs the editor; an accepted position becomes the game's start position at
// move 1 (Black to move passes White's first turn).
int RunEditCommand(SearchContext* ctx);
