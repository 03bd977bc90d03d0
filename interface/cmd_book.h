// The book commands from the command table ("book" and "<name> create"), and the PGN
// side of book building: the games of a collection are replayed on the search
// context's board through the PGN reader and each move goes to the build.
#pragma once

#include "book/bookbuild.h"
#include "core/context.h"

// Splits the line again at blanks, tabs and ";" only (paths keep their "/" and "=") and
// runs the book command. Building a book needs the board, so it is refused while a
// search runs; an output or collection name longer than a word holds is refused.
int RunBookCommandLine(SearchContext* ctx);

// Builds a book from the PGN collection of `options`: every move of a game within
// maxply, the game's result (none counts as a White win) and its marks and play
// weight. A game with a FEN tag starts from that position on the working board only.
// A collection that is not a regular file (a directory, a device) counts as missing.
// Answers 1 when the book was built and is the main book.
int BuildBookFromPgn(SearchContext* ctx, const BookBuildOptions& options);
