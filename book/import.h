// The book side of the learning import: wiping the learned values or the CAP scores of
// the whole main book, storing one CAP score, and starting book.lrn or the position
// files again empty. The text readers live with the command (interface/cmd_import).
#pragma once

#include "core/types.h"

struct SearchContext;

enum class BookRecordField { kLearnedValue, kCapValue };

// Every record of every cluster of the main book gets learned value 0.0 or CAP score
// "none"; false when a cluster cannot be written back.
bool ClearBookRecordField(BookRecordField field);

// The main-book record of `move` by `wtm` from the context's position takes the CAP
// score `score`; false when the move has no record.
bool StoreBookCapScore(SearchContext* ctx, int wtm, PackedMove move, int score);

// Creates book.lrn again, empty, as the open book.lrn. False (reported) when it cannot.
bool ResetBookLearnFile();

// Creates position.lrn again with its first line and position.bin with an empty ring,
// as the open position files. False (reported) when either cannot be created.
bool ResetPositionFiles();
