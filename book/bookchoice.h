// Choosing a book move at the root of a search: the root moves found in the main book
// and the active starter book are screened by marks, results, learned values, CAP
// scores and a static evaluation, ordered by a weighted sort value, and then picked at
// random by weight, searched, or played directly when marked "!" or "!!".
#pragma once

#include <cstdint>

#include "core/types.h"

struct SearchContext;

// Book settings; the "book" options set them, "bookw" and "mode" the weights.
extern int book_mark_accept;      // status bits that let a book move be played (default -4)
extern int book_mark_reject;      // status bits shown as not playable in the statistics (default 3)
extern int book_pick_random;      // non-zero: weighted random pick; 0: search the book moves
extern int book_trigger_count;    // tournament mode: a last considered move played fewer times is searched
extern int book_width;            // how many of the best book moves are considered (default 5; "computer" 1)
extern float book_freq_weight;    // weight of the played count (1.0)
extern float book_eval_weight;    // weight of the static evaluation (0.5)
extern float book_learn_weight;   // weight of the learned value (1.0)
extern float book_cap_weight;     // weight of the CAP score (0.7)
extern int show_book_statistics;  // 1: the choice prints its tables; "show book"

// Plays a book move for `wtm` when the book has one: answers 1 with the move's line in
// ply_lines[1] (or after a search over the book moves), else 0. Builds the root move
// list first unless `root_list_ready`.
int ChooseBookMove(SearchContext* ctx, int wtm, int root_list_ready);

// The random pick among the first `k` candidates by their sort values (squared unless
// `linear`): the draw, read as a signed number, modulo the sum of the shares picks the
// candidate whose share takes the rest below zero. Sums are 64-bit.
int SelectBookPick(const float* sort_values, int k, bool linear, uint32_t draw);

// The move of `wtm` with the highest count in the main book from the position at ply 1
// (after the book move), the first generated on equal counts; 0 when none.
PackedMove FindMostPlayedBookReply(SearchContext* ctx, int wtm);
