// The learning import, "import <file> [clear]": learned data carried from text files
// into the book and learning files. Book-learning records (the book.lrn format) are
// replayed in a scratch game record and learned again into book.bin; position records
// (the position.lrn format) are stored again into position.bin and position.lrn; EPD
// lines with "ce", "pm" or "pv" and "acd" become CAP scores of book.bin's records. The
// file's first word tells which. "clear" first wipes the data of that kind.
#pragma once

#include <cstdio>

#include "core/context.h"

// The "import" row: refuses book.lrn and position.lrn under any name, imports, and
// leaves general messages (display class 128) off and the start position set up.
int RunImportCommand(SearchContext* ctx);

// The three importers, reading `file` from its start; each refuses, naming it, a file
// it would have to write that is not open. Answer true when they imported.
bool ReadBookLearnText(SearchContext* ctx, FILE* file, bool clear);
bool ReadCapScoreFile(SearchContext* ctx, FILE* file, bool clear);
bool ReadPositionLearnText(SearchContext* ctx, FILE* file, bool clear);
