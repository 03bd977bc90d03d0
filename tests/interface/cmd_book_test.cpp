// Book building from PGN: the bytes of small books, the games of a collection, runs
// on disk merged in passes, the builds that fail without costing the old book, and
// the create words.
#include "interface/cmd_book.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "book/bookchoice.h"
#include "book/bookfile.h"
#include "book/bookmerge.h"
#include "core/board.h"
#include "core/context.h"
#include "core/files.h"
#include "core/words.h"
#include "interface/input.h"
#include "interface/startup.h"
#include "support/engine_fixture.h"
#include "support/scoped_value.h"
#include "support/test_support.h"

namespace {

std::string TwicPath() { return std::string(TAVROK_DATA_DIR) + "/pgn/twic0920.pgn"; }

// Reads four bytes as a little-endian number, highest byte first in the loop, so 01 00 00 80 gives
// 0x80000001. The cast to unsigned char keeps a byte such as 0x80 from being sign-extended over
// the bits already gathered. The caller must make sure that `at` + 3 lies inside `bytes`.
uint32_t WordAt(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; i--) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Skips names that begin with a dot, so "." and ".." never show up, nor would a hidden file. The
// order is whatever readdir gives, so callers sort before they compare. A directory that cannot be
// opened gives an empty list.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// Each test leaves the main book as it found it: a build opens the book it wrote.
class PgnBookBuild : public EngineFixture {
 protected:
  void SetUp() override {
    EnsureEngineInitialised();
    dir_ = MakeTempDir();
  }
  void TearDown() override {
    // A build that succeeded has put its own handle in book_bin_file; that one is closed here.
    // When the handle is still the kept one it must stay open, since later tests go on using it.
    if (book_bin_file != kept_main_) {
      if (book_bin_file != nullptr) std::fclose(book_bin_file);
      book_bin_file = kept_main_;
    }
  }

  // Builds `output` (in the test's directory) from `pgn`, with stdout captured into out_.
  int Build(const std::string& pgn, int maxply, const std::string& output = "book.bin",
            int run_capacity = 4000000, int fan_in = 64) {
    // Each call overwrites the same in.pgn, which is why that name appears in the directory
    // listings of tests that come through here, and not in those that call BuildFrom on the
    // collection alone.
    WriteFileText(dir_ + "/in.pgn", pgn);
    return BuildFrom(dir_ + "/in.pgn", maxply, output, run_capacity, fan_in);
  }
  int BuildFrom(const std::string& pgn_path, int maxply, const std::string& output,
                int run_capacity = 4000000, int fan_in = 64) {
    BookBuildOptions options;
    options.pgn_path = pgn_path;
    options.output_path = dir_ + "/" + output;
    options.maxply = maxply;
    // The mode follows from the name: "book.bin" and "missing/book.bin" contain "book.bin" and
    // build a main book, while "books.bin" and "bookc.bin" do not and build a starter book, where
    // {play n} weights count.
    options.starter = output.find("book.bin") == std::string::npos;
    options.run_capacity = run_capacity;
    options.merge_fan_in = fan_in;
    testing::internal::CaptureStdout();
    int built = BuildBookFromPgn(search_context, options);
    out_ = testing::internal::GetCapturedStdout();
    return built;
  }
  std::string Book(const std::string& name = "book.bin") { return ReadFileText(dir_ + "/" + name); }

  std::string dir_;
  // Holds the output of the latest build only; a test that runs two builds before checking must
  // copy it in between.
  std::string out_;
  // Taken when the fixture is constructed, thus before SetUp and before any build of the test can
  // replace the main book.
  FILE* kept_main_ = book_bin_file;
};

}  // namespace

TEST_F(PgnBookBuild, OneMoveGivesTheGoldenBytes) {
  ASSERT_EQ(Build("[Site \"x\"]\n[Result \"1-0\"]\n1. e4 1-0\n", 40), 1) << out_;
  const std::string book = Book();
  // The slot index takes 4 bytes for each slot, 131072 in all, and the remaining 28 bytes are what
  // a single one-record cluster and the end of the file need.
  ASSERT_EQ(book.size(), 131100u);
  // The index holds the file offset of each slot's cluster. The one used slot points just past the
  // index, at 131072, and an empty slot holds 0xFFFFFFFF.
  for (int slot = 0; slot < kBookSlots; slot++)
    ASSERT_EQ(WordAt(book, slot * 4), slot == 20840 ? 131072u : 0xFFFFFFFFu) << slot;
  const unsigned char cluster[] = {0x01, 0x00, 0x00, 0x00, 0x0d, 0xf4, 0x1f, 0xe0, 0x5e, 0xe9,
                                   0xd1, 0xa2, 0x01, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
                                   0x00, 0x00, 0xff, 0xff, 0x00, 0x00, 0x1e, 0x00};
  EXPECT_EQ(book.substr(131072), std::string(reinterpret_cast<const char*>(cluster), sizeof cluster));
  EXPECT_TRUE(Contains(
      out_, "parsing pgn move file (100k moves/dot)\nS  <done>\nmerging sorted files (1) (100k/dot)\n"))
      << out_;
  EXPECT_TRUE(Contains(out_, "\n\nparsed 1 moves (1 games).\nfound 0 errors during parsing.\n")) << out_;
  EXPECT_TRUE(Contains(out_,
                       "book contains 1 unique positions.\ndeepest book line was 1 plies.\n"
                       "longest cluster of moves was 1.\ntime used:  "))
      << out_;
  // The build is the main book now, whatever its name.
  ASSERT_NE(book_bin_file, nullptr);
  BookCluster read;
  EXPECT_TRUE(ReadBookCluster(book_bin_file, 20840, &read));
  EXPECT_EQ(read.records.size(), 1u);
}

TEST_F(PgnBookBuild, RecordWordsCountGamesOrOrPlayWeights) {
  // One row is one build. The PGN texts differ in results, weights and marks, while the file name
  // picks main or starter mode.
  struct Case {
    const char* what;
    const char* pgn;
    const char* output;
    // A cluster with one record takes 4 + 20 bytes and the file ends with 4 more, so two slots
    // give 131072 + 2 * 24 + 4 = 131124. A move that falls on an existing record adds no bytes.
    size_t size;
    // Offset 131084 is 12 bytes into the first cluster, past its 4-byte count and the 8-byte key
    // of its first record. A value of -1 means that only the size is checked.
    long at;  // a flags_and_count word
    // The high bits gather results: 0x80000000 for a White win and 0x20000000 for a loss, so one
    // of each gives 0xA0000000. The low part is a game count in a main book, but the OR of the
    // weights in a starter book: 10 | 5 = 15, or 0x0F. A weight of 300 is held at 127 (0x7F), not
    // masked, which would leave 44.
    uint32_t word;
  } const cases[] = {
      {"two plies, two slots", "[Site \"x\"]\n[Result \"1-0\"]\n1. e4 e5 1-0\n", "book.bin", 131124, -1, 0},
      {"a starter weight", "[Site \"x\"]\n[Result \"1-0\"]\n1. e4 {play 60} 1-0\n", "books.bin", 131100,
       131084, 0x8000003C},
      {"starter weights are ORed",
       "[Site \"x\"]\n[Result \"1-0\"]\n1. e4 {play 10} 1-0\n"
       "[Site \"y\"]\n[Result \"0-1\"]\n1. e4 {play 5} 0-1\n",
       "books.bin", 131100, 131084, 0xA000000F},
      {"a main book counts the games",
       "[Site \"x\"]\n[Result \"1-0\"]\n1. e4 {play 10} 1-0\n"
       "[Site \"y\"]\n[Result \"0-1\"]\n1. e4 {play 5} 0-1\n",
       "book.bin", 131100, 131084, 0xA0000002},
      {"a weight above 127 leaves the side bit alone",
       "[Site \"x\"]\n[Result \"1-0\"]\n1. e4 {play 300} 1-0\n", "books.bin", 131100, 131084, 0x8000007F},
      {"no result counts as a White win", "[Site \"x\"]\n1. e4 *\n", "book.bin", 131100, 131084, 0x80000001},
      {"marks join the result", "[Site \"x\"]\n[Result \"1/2-1/2\"]\n1. e4?! 1/2-1/2\n", "book.bin", 131100,
       131084, 0x4A000001},
      {"a repeated move counts twice", "[Site \"x\"]\n[Result \"0-1\"]\n1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 0-1\n",
       "book.bin", 131072 + 4 * (4 + 20) + 4, -1, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Build(c.pgn, 40, c.output), 1) << c.what << "\n" << out_;
    const std::string book = Book(c.output);
    EXPECT_EQ(book.size(), c.size) << c.what;
    if (c.at >= 0) {
      EXPECT_EQ(WordAt(book, c.at), c.word) << c.what << std::hex << " " << WordAt(book, c.at);
    }
  }
  ASSERT_EQ(Build("[Site \"x\"]\n[Result \"1-0\"]\n1. e4 e5 1-0\n", 40), 1);
  // Clusters lie in slot order, not in the order of play. The reply e5 belongs to slot 4787 and
  // comes first, at 131072; e4 in slot 20840 follows 24 bytes later, at 131096.
  EXPECT_EQ(WordAt(Book(), 4787 * 4), 131072u);
  EXPECT_EQ(WordAt(Book(), 20840 * 4), 131096u);
  // Five plies give four positions, because the knights go home and the second Nf3 is played from
  // the start position again.
  ASSERT_EQ(Build("[Site \"x\"]\n[Result \"0-1\"]\n1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 0-1\n", 40), 1);
  EXPECT_TRUE(Contains(out_, "book contains 4 unique positions.")) << out_;
  BookCluster start;
  // The top 15 bits of the position's hash key are its slot. This relies on the context's board
  // standing at the start position once the build has returned.
  ASSERT_TRUE(
      ReadBookCluster(book_bin_file, static_cast<int>(search_context->current_board.hash_key >> 49), &start));
  ASSERT_EQ(start.records.size(), 1u);
  EXPECT_EQ(start.records[0].flags_and_count, 0x20000002u) << "Nf3 from the start position, twice";
}

TEST_F(PgnBookBuild, GamesAfterAFenGameStartFromTheStartPosition) {
  const char* pgn =
      "[Site \"a\"]\n[Result \"1-0\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 30\"]\n\n30. e4 Kd7 31. e5 "
      "1-0\n\n"
      "[Site \"b\"]\n[Result \"0-1\"]\n\n1. d4 d5 2. c4 0-1\n\n"
      "[Site \"c\"]\n[Result \"1-0\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 7\"]\n\n7... Kd8 8. e4 1-0\n";
  // Read before the build, so that the comparison at the end shows whether replaying the games
  // wrote to the user's own record.
  const std::string kept_record = ReadFileText(std::string(logpath) + "/game.001");
  ASSERT_EQ(Build(pgn, 40), 1) << out_;
  // The games give 3 + 3 + 2 moves. Had the second game gone on from the first one's kings and
  // pawn, d4 would be illegal and the error count would not be 0. The third also starts with Black
  // to move.
  EXPECT_TRUE(Contains(out_, "parsed 8 moves (3 games).\nfound 0 errors during parsing.\n")) << out_;
  EXPECT_EQ(start_fen[0], '\0') << "the game keeps the standard start";
  EXPECT_EQ(wtm, 1);
  EXPECT_EQ(ReadFileText(std::string(logpath) + "/game.001"), kept_record)
      << "the game record is not touched";
}

TEST_F(PgnBookBuild, IllegalMovesCostOnlyTheirGame) {
  const char* pgn =
      "[Site \"a\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Ke3 Nc6\n3. Nf3 1-0\n\n"
      "[Site \"b\"]\n[Result \"0-1\"]\n\n1. d4 d5 0-1\n";
  ASSERT_EQ(Build(pgn, 40), 1) << out_;
  EXPECT_TRUE(Contains(out_, "ERROR!  move 2: Ke3 is illegal (line 4)\n")) << out_;
  // Counted are e4 and e5 from the first game and d4 and d5 from the second. Nothing after the
  // illegal Ke3 is taken, not even Nc6, yet the game itself still counts as one of the two.
  EXPECT_TRUE(Contains(out_, "parsed 4 moves (2 games).\nfound 1 errors during parsing.\n")) << out_;
  // maxply 0 records nothing: the same file is empty then.
  EXPECT_EQ(Build(pgn, 0), 0) << out_;
  EXPECT_TRUE(Contains(out_, "S  <done>\nERROR - empty input PGN file\n")) << out_;
  // Without any tag line the moves are not recorded, so the build ends as it does for an empty
  // file and answers 0.
  EXPECT_EQ(Build("1. e4 e5\n", 40), 0);
  EXPECT_EQ(out_,
            "parsing pgn move file (100k moves/dot)\nend-of-file reached\nS  <done>\n"
            "ERROR - empty input PGN file\n");
}

TEST_F(PgnBookBuild, RunsOnDiskMergeInPassesToTheSameBook) {
  ASSERT_EQ(BuildFrom(TwicPath(), 60, "book.bin"), 1) << out_;
  // The default capacity of 4000000 records holds the whole collection in one run, so this book is
  // the reference for the build that has to merge.
  const std::string in_memory = Book();
  EXPECT_TRUE(Contains(out_, "merging sorted files (1)")) << out_;
  // Planted under a name of the kind a sort run might take: the build must neither overwrite it
  // nor remove it while clearing up its own files.
  WriteFileText(dir_ + "/sort.1", "the user's own file");
  // 127 runs of 1000 records, merged three files at a time; the mark after a run is "S".
  ASSERT_EQ(BuildFrom(TwicPath(), 60, "book.bin", 1000, 3), 1) << out_;
  // With at most three files to a merge, 127 runs need several passes, and none of them may lose,
  // double or reorder a record. The whole file is compared, so one differing byte fails.
  EXPECT_EQ(Book(), in_memory);
  EXPECT_TRUE(
      Contains(out_, "parsing pgn move file (100k moves/dot)\nSS  <done>\nmerging sorted files (127)"))
      << out_;
  EXPECT_EQ(ReadFileText(dir_ + "/sort.1"), "the user's own file");
  std::vector<std::string> left = FilesIn(dir_);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"book.bin", "sort.1"}))
      << "no sort run or temporary book is left";
}

TEST_F(PgnBookBuild, FailedBuildsKeepTheOldBookAndTheMainBook) {
  ASSERT_EQ(Build("[Site \"x\"]\n[Result \"1-0\"]\n1. e4 1-0\n", 40), 1);
  const std::string old_book = Book();
  FILE* const main_book = book_bin_file;
  const std::string write_failed = "ERROR!  write failed, disk probably full.\n";
  // Looks at out_ and at the directory as they are now, so it has to be called after the build it
  // judges and before the next one.
  auto expect_kept = [&](const char* what, const std::string& message) {
    EXPECT_TRUE(Contains(out_, message)) << what << "\n" << out_;
    // The progress line says "parsing", which does not match; "parsed " occurs in the closing
    // report of a successful build.
    EXPECT_FALSE(Contains(out_, "parsed ")) << what << ": no report";
    EXPECT_EQ(Book(), old_book) << what;
    EXPECT_EQ(book_bin_file, main_book) << what;
    std::vector<std::string> left = FilesIn(dir_);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"book.bin", "in.pgn"}))
        << what << ": temporary files are removed";
  };
  {
    // A file size limit stands in for a full disk: the book, or a run merged in a pass,
    // outgrows it.
    const sighandler_t kept_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit kept, small;
    getrlimit(RLIMIT_FSIZE, &kept);
    small = kept;
    // Only the soft limit is lowered, so the process may raise it again afterwards. 64 KiB is half
    // the slot index alone, so no book can fit. SIGXFSZ has to be ignored meanwhile, because by
    // default it ends the process instead of letting the write fail.
    small.rlim_cur = 64 * 1024;
    WriteFileText(dir_ + "/in.pgn", "");
    setrlimit(RLIMIT_FSIZE, &small);
    int whole = BuildFrom(TwicPath(), 60, "book.bin");
    // The next build overwrites out_, and the checks wait until the limit is lifted, so this
    // output is saved and put back later.
    std::string whole_out = out_;
    int in_runs = BuildFrom(TwicPath(), 60, "book.bin", 1000, 3);
    setrlimit(RLIMIT_FSIZE, &kept);
    signal(SIGXFSZ, kept_handler);
    EXPECT_EQ(in_runs, 0);
    expect_kept("runs on disk", write_failed);
    out_ = whole_out;
    EXPECT_EQ(whole, 0);
    expect_kept("the book", write_failed);
  }
  EXPECT_EQ(Build("[Site \"x\"]\n[Result \"1-0\"]\n1-0\n", 40), 0);
  expect_kept("empty input", "S  <done>\nERROR - empty input PGN file\n");
  // The directory "missing" was never created, so the output cannot be opened, although the input
  // exists.
  EXPECT_EQ(BuildFrom(dir_ + "/in.pgn", 40, "missing/book.bin"), 0);
  expect_kept("no output", "unable to open " + dir_ + "/missing/book.bin for write.\n");
  EXPECT_EQ(BuildFrom(dir_ + "/absent.pgn", 40, "book.bin"), 0);
  expect_kept("no input", "file " + dir_ + "/absent.pgn does not exist.\n");
  // A directory or a device is no collection (reading /dev/zero would never end).
  for (const std::string& input : {MakeTempDir(), std::string("/dev/zero")}) {
    EXPECT_EQ(BuildFrom(input, 40, "book.bin"), 0);
    expect_kept(input.c_str(), "file " + input + " does not exist.\n");
  }
}

TEST_F(PgnBookBuild, EveryStarterBookOpenOnTheOutputReadsTheNewBook) {
  // The test points these three engine handles at its own files; the scope puts the former ones
  // back at the end.
  ScopedValue keep_books(books_bin_file), keep_active(active_starter_book), keep_computer(bookc_bin_file);
  const char* old_games =
      "[Site \"a\"]\n[Result \"1-0\"]\n1. d4 {play 50} 1-0\n[Site \"b\"]\n[Result \"1-0\"]\n1. e4 {play 15} "
      "1-0\n";
  const char* new_games = "[Site \"a\"]\n[Result \"1-0\"]\n1. e4 {play 90} e5 1-0\n";
  const int start_slot = static_cast<int>(search_context->current_board.hash_key >> 49);
  // The starter book in use is books.bin's own handle, or a special player's book
  // opened by its name.
  for (bool shared : {true, false}) {
    ASSERT_EQ(Build(old_games, 40, "books.bin"), 1) << out_;
    ASSERT_EQ(Build(old_games, 40, "bookc.bin"), 1) << out_;
    const std::string books = dir_ + "/books.bin";
    books_bin_file = std::fopen(books.c_str(), "rb");
    active_starter_book = shared ? books_bin_file : std::fopen(books.c_str(), "rb");
    bookc_bin_file = std::fopen((dir_ + "/bookc.bin").c_str(), "rb");
    // Kept for comparison: a build of books.bin may reopen handles on that file, but this one
    // belongs to bookc.bin and must remain the same stream.
    FILE* const computer = bookc_bin_file;

    ASSERT_EQ(Build(new_games, 40, "books.bin"), 1) << out_;
    // One shared stream must still be one stream after the build, and two separate ones must still
    // be two.
    EXPECT_EQ(active_starter_book == books_bin_file, shared);
    EXPECT_EQ(bookc_bin_file, computer) << "another book is left alone";
    for (FILE* starter : {books_bin_file, active_starter_book}) {
      EXPECT_TRUE(IsSameFile(books.c_str(), starter)) << shared;
      BookCluster cluster;
      ASSERT_TRUE(ReadBookCluster(starter, start_slot, &cluster)) << shared;
      // The old book had two records in this slot, d4 and e4 with weight 15. A single record with
      // weight 90 can only come from the new file, so a handle still reading the replaced one
      // would fail here.
      ASSERT_EQ(cluster.records.size(), 1u) << shared;
      EXPECT_EQ(cluster.records[0].flags_and_count & kBookCountMask, 90u) << shared;
    }
    // When shared, both variables hold the same stream, which may be closed only once.
    if (!shared) std::fclose(active_starter_book);
    std::fclose(books_bin_file);
    std::fclose(bookc_bin_file);
  }
}

namespace {

// The working directory is `dir` until the end of the scope.
struct InDirectory {
  explicit InDirectory(const std::string& dir) {
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_NE(getcwd(kept, sizeof kept), nullptr);
    EXPECT_EQ(chdir(dir.c_str()), 0);
  }
  ~InDirectory() { EXPECT_EQ(chdir(kept), 0); }
  char kept[4096] = "";
};

// Runs `line` through the book command's entry, as the interpreter does; answers its output.
std::string RunBookLine(const char* line) {
  // The command takes its words from the global input_line, so the text has to be copied there
  // first.
  std::snprintf(input_line, sizeof input_line, "%s", line);
  testing::internal::CaptureStdout();
  RunBookCommandLine(search_context);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(BookCommand, NamesTheOutputAndChoosesStarterMode) {
  EnsureEngineInitialised();
  ScopedValue keep_main(book_bin_file);
  InDirectory here(MakeTempDir());
  WriteFileText("in.pgn", "[Site \"x\"]\n[Result \"1-0\"]\n1. e4 {play 60} 1-0\n");
  struct Case {
    const char* line;
    const char* file;
    // All rows build the same one-move game, so this word tells the modes apart: 0x3C is the
    // weight 60 of a starter book, 1 the game count of a main book.
    uint32_t word;  // flags_and_count of e4
  } const cases[] = {
      {"book create in.pgn 40", "book.bin", 0x80000001},
      {"books create in.pgn 40", "books.bin", 0x8000003C},
      {"openings create in.pgn 40", "openings.bin", 0x8000003C},
      {"mybook.bin create in.pgn 40", "mybook.bin", 0x80000001},
  };
  for (const Case& c : cases) {
    RunBookLine(c.line);
    const std::string built = ReadFileText(c.file);
    ASSERT_EQ(built.size(), 131100u) << c.line;
    EXPECT_EQ(WordAt(built, 131084), c.word) << c.line;
    FILE* main_book = book_bin_file;
    EXPECT_NE(main_book, nullptr) << c.line;
    if (main_book != nullptr) std::fclose(main_book);
    // Cleared so that the check in the next round proves that its own build opened a book.
    book_bin_file = nullptr;
  }
  EXPECT_EQ(RunBookLine("book create in.pgn"),
            "usage:  <binfile> create <pgn-filename> maxply [minplay] [win/lose %]\n");
  EXPECT_EQ(RunBookLine("books create in.pgn"),
            "usage:  <binfile> create <pgn-filename> maxply [minplay] [win/lose %]\n");
}

TEST(BookCommand, RefusesANameLongerThanAWordBeforeBuilding) {
  EnsureEngineInitialised();
  ScopedValue keep_main(book_bin_file);
  const std::string dir = MakeTempDir();
  InDirectory here(dir);
  const std::string fits(127, 'a'), cut(128, 'a');
  // The cut name would be the collection of 127 letters, or the output of 127 letters.
  WriteFileText(fits, "[Site \"x\"]\n[Result \"1-0\"]\n1. e4 1-0\n");
  WriteFileText("in.pgn", "[Site \"x\"]\n[Result \"1-0\"]\n1. e4 1-0\n");
  const std::string refusal = "create: a file name holds at most 127 characters.\n";
  FILE* const main_book = book_bin_file;
  // The name is too long once as input and once as output. The third line separates its words with
  // a tab and a semicolon, so the length has to be measured between the same separators that split
  // the command.
  for (const std::string& line :
       {"book create " + cut + " 40", cut + " create in.pgn 40", "book create\t" + cut + ";40"}) {
    EXPECT_EQ(RunBookLine(line.c_str()), refusal) << line;
    EXPECT_EQ(book_bin_file, main_book) << line;
  }
  std::vector<std::string> files = FilesIn(dir);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{fits, "in.pgn"})) << "nothing is built";

  // The limit itself is allowed: 127 characters must work in both places.
  for (const std::string& line : {"book create " + fits + " 40", fits + " create in.pgn 40"}) {
    EXPECT_TRUE(Contains(RunBookLine(line.c_str()), "parsed 1 moves (1 games).")) << line;
    if (book_bin_file != nullptr) std::fclose(book_bin_file);
    book_bin_file = nullptr;
  }
  // The added ".bin" does not count towards the 127 characters, and the name on disk is the full
  // one, not a cut one.
  EXPECT_EQ(ReadFileText(fits + ".bin").size(), 131100u);
}
