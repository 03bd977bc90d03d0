#include "book/bookchoice.h"

int book_mark_accept = -4;
int book_mark_reject = 3;
int book_pick_random = 1;
int book_trigger_count = 20;
int book_width = 5;
float book_freq_weight = 1.0f;
float book_eval_weight = 0.5f;
float book_learn_weight = 1.0f;
float book_cap_weight = 0.7f;
int show_book_statistics = 0;

int ChooseBookMove(SearchContext* /*ctx*/, int /*wtm*/, int /*root_list_ready*/) { return 0; }
PackedMove FindMostPlayedBookReply(SearchContext*, int) { return 0; }
