// Book learning and result learning. The book line the engine played is judged by the
// scores of its first ten searches out of book, or by the game's result, and the
// learned value is spread over the main-book records of the line's moves: all of it
// from the last position where the book offered a choice on, a proportional part at
// earlier choices, nothing before the first. Each learning event appends a record to
// book.lrn (the tags, the line's book moves and "{value depth rating-difference}"),
// which the learning import reads back.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/types.h"

struct SearchContext;

inline constexpr int kEarlySearches = 10;       // searches out of book that book learning judges
inline constexpr int kLearningSlotLimit = 512;  // half-moves of a game that learning reads

// The n-th search after the engine left the book, n = 1..10 (entry 0 unused): its score
// (engine's view) and depth. Kind-0 calls of LearnBook fill them; the import sets them.
extern int early_search_scores[kEarlySearches + 1];
extern int early_search_depths[kEarlySearches + 1];

// Kinds of LearnBook calls.
inline constexpr int kLearnFromSearch = 0;  // after each search: kept, learned at the eleventh
inline constexpr int kLearnNow = 1;         // at the end of a game, and by the import
inline constexpr int kLearnFromResult = 2;  // with force 1 and the result from White's side (+300, -300, 0)

// Book learning (kinds 0 and 1, switch 1) or result learning (kind 2, switch 4); with
// `force` the value is the learned value itself (centipawns, White's view), otherwise
// it comes from the stored searches. Only with the main book open for writing and
// book.lrn open. The line is the game record up to the current half-move; the
// context and the game position are as before afterwards, even when it runs from a
// command inside a search.
void LearnBook(SearchContext* ctx, int wtm, int value, int depth, int force, int kind);

// The main-book record of `move` by `wtm` from the context's position takes `value`
// (pawns, White's view) when its learned value is 0.0, else moves halfway to it.
void StoreBookLearnValue(SearchContext* ctx, int wtm, PackedMove move, float value);

struct LearningTrend {
  int value;  // the score learned from: the highest when the scores rose or stayed, else the lowest
  int depth;  // the largest of `depth` and the depths of the searches with that score
};
// The trend of scores[1..m] with their depths.
LearningTrend ComputeLearningTrend(const int* scores, const int* depths, int m, int depth);

// The learned value in centipawns, White's view: the trend's value (limited to
// ±600) × its depth (limited to 19) × the factor of the rating class
// (own - opponent) / 200 (limited to ±5), in 32-bit float steps, truncated.
int ComputeLearnedValue(LearningTrend trend, int64_t rating_difference, int engine_side);

// The three tag lines that begin every learning record: the White and Black player
// names and today's date.
void WriteLearningTagLines(FILE* file);
