#include "book/bookchoice.h"

int book_width = 5;

int ChooseBookMove(SearchContext* /*ctx*/, int /*wtm*/, int /*root_list_ready*/) { return 0; }
