#include "book/bookchoice.h"

int ChooseBookMove(SearchContext* /*ctx*/, int /*wtm*/, int /*root_list_ready*/) { return 0; }
