// Choosing a book move at the root of a search.
#pragma once

struct SearchContext;

extern int book_width;  // how many of the best book moves are considered (default 5; "book width", "computer")

// Plays a book move for `wtm` when the book has one: answers 1 with the move's line in
// ply_lines[1], else 0. Stands in for the book choice until the opening book exists:
// it always answers "no book move", as the program does without book files.
int ChooseBookMove(SearchContext* ctx, int wtm, int root_list_ready);
