// The "book" options and book building. A build takes the moves of a game collection
// one by one as 10-byte sort records (the PGN side lives with the PGN reader, in
// interface/cmd_book), sorts them in runs, merges the runs and writes a book file,
// filtered by how often and how well each move was played. The book goes to a
// temporary file beside the output and is renamed over it only when complete, so a
// failed build leaves the old book and the main book as they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/bookmerge.h"

struct SearchContext;

// "book off|on|mask|random|trigger|width ...", with the line's words split at blanks,
// tabs and ";" (word 0 is "book"). The create form is run through BuildBookFromPgn.
void RunBookCommand(SearchContext* ctx, int nwords, char** words);

// The status bits of the annotation marks in `text`: "??" 0x01, "?" 0x02, "=" 0x04,
// "!" 0x08, "!!" 0x10 (a doubled mark counts once).
int ParseAnnotationMarks(const char* text);

struct BookBuildOptions {
  std::string pgn_path;
  std::string output_path;        // relative to the current directory
  int maxply = 0;                 // plies of each game recorded
  int minplay = 0;                // moves played in fewer games are dropped
  double winlose = 0.0;           // a move is dropped when losses x winlose > wins
  bool starter = false;           // starter book: counts are the OR of the play weights
  size_t run_capacity = 4000000;  // sort records held in memory: one run
  int merge_fan_in = 64;          // run files merged at once
};

// The words of "<name> create <pgn-file> <maxply> [minplay [win/lose %]]": the output
// is <name>, with ".bin" added unless it holds it, in starter mode unless it holds
// "book.bin". False after the usage lines when a word is missing.
bool ParseBookCreateWords(int nwords, char** words, BookBuildOptions* options);

struct BookBuildCounts {
  int parsed = 0;  // moves recorded
  int games = 0;   // "Site" tags
  int errors = 0;
  int discarded_maxply = 0;
  int discarded_minplay = 0;
  int discarded_winlose = 0;
  int unique = 0;   // records written
  int deepest = 0;  // plies of the longest recorded line
};

// One build in progress.
struct BookBuild {
  BookBuildOptions options;
  BookBuildCounts counts;
  std::unique_ptr<BookSortRecord[]> buffer;
  size_t used = 0;
  char progress_mark = '.';       // "S" once after a run was written
  std::vector<std::string> runs;  // run files written so far
  std::string temporary;          // the book being written
  FILE* book = nullptr;
  int cpu_start = 0, wall_start = 0;
};

// Creates the temporary book beside the output and the sort buffer, and starts the
// progress line; false (reported) when the output cannot be created. From then on the
// context's board belongs to the build, which clears the stored start text.
bool StartBookBuild(BookBuild* build, const BookBuildOptions& options);

// Records one game move by `side` (1 White): its key, its marks ORed with the game's
// result bit, and its play weight (limited to 0..127). A full buffer becomes a run on
// disk. False (reported) when a run cannot be written.
bool AddBookMove(BookBuild* build, uint64_t key, int move_flags, int side, int weight);

// Sorts the last run, merges every run into the book, renames it over the output and
// opens it as the main book, with the report; a starter book that was open on the old
// output is opened again on the new one. Answers 1 then; on a failure (reported,
// no report) the old book stays. Either way the temporary files are gone and the
// start position is set up again.
int FinishBookBuild(SearchContext* ctx, BookBuild* build);

// Ends a build that failed while its moves were read: removes its files and sets up
// the start position again.
void AbandonBookBuild(SearchContext* ctx, BookBuild* build);
