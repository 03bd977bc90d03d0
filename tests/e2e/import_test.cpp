// The learning import through the real binary: book-learning records learned into a
// book built from PGN, CAP scores from EPD lines, and the guards around the engine's
// own learning files and files that are not open. (Position records: see
// position_learning_test.cpp.)
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "e2e/engine_session.h"
#include "support/test_book.h"
#include "support/test_support.h"

namespace {

std::string Record(const char* white, const char* black, const char* moves) {
  return std::string("[White \"") + white + "\"]\n[Black \"" + black + "\"]\n[Date \"2001.02.03\"]\n" +
         moves + "\n";
}

// A directory with book.bin built from `games` (one game per line of moves, each won by White).
std::string BookDirectory(const std::vector<std::string>& games) {
  const std::string dir = MakeTempDir();
  std::string pgn;
  for (const std::string& game : games) pgn += "[Site \"x\"]\n[Result \"1-0\"]\n" + game + " 1-0\n";
  WriteFileText(dir + "/games.pgn", pgn);
  EngineRun build = RunEngine("book create games.pgn 40\n", "", {}, dir);
  EXPECT_TRUE(Contains(build.out, "unique positions")) << build.out;
  return dir;
}

// A record of book.bin in `dir`, by the line ending with its move.
BookRecord RecordOf(const std::string& dir, const std::string& line) {
  BookRecord record{};
  FILE* book = std::fopen((dir + "/book.bin").c_str(), "rb");
  EXPECT_TRUE(book != nullptr && FindLineRecord(book, line, &record)) << line;
  if (book) std::fclose(book);
  return record;
}

std::string LearnedBytes(const std::string& dir, const std::string& line) {
  const float value = RecordOf(dir, line).learned_value;
  unsigned char bytes[4];
  std::memcpy(bytes, &value, 4);
  char text[16];
  std::snprintf(text, sizeof text, "%02x %02x %02x %02x", bytes[0], bytes[1], bytes[2], bytes[3]);
  return text;
}

}  // namespace

TEST(LearningImport, BookRecordsAreLearnedAgainIntoTheBook) {
  const std::string dir = BookDirectory({"1. e4 e5", "1. d4 d5"});
  const std::string built = ReadFileText(dir + "/book.bin");
  // A number beyond an int is no number of a triple: that record is skipped.
  WriteFileText(dir + "/lines.txt",
                Record("Ann", "Bob", " e4 e5 {50 10 0}") + Record("Cy", "Di", " d4 d5 {99999999999 10 0}"));
  EngineRun run = RunEngine("import lines.txt\n", "", {}, dir);
  EXPECT_TRUE(Contains(run.out,
                       "ERROR.  book learning record 2 has no {value depth rating} triple, skipped.\n"
                       "\nadded 1 learned book lines to book.bin\n"))
      << run.out;
  EXPECT_EQ(LearnedBytes(dir, "e4"), "00 00 00 3f");
  EXPECT_EQ(LearnedBytes(dir, "e4 e5"), "00 00 00 3f");
  EXPECT_EQ(RecordOf(dir, "d4").learned_value, 0.0f);
  EXPECT_EQ(RecordOf(dir, "d4 d5").learned_value, 0.0f);
  const std::string copy = "[White \"Ann\"]\n[Black \"Bob\"]\n" + TodaysDateTag() + "\n e4 e5 {50 10 0}\n";
  EXPECT_EQ(ReadFileText(dir + "/book.lrn"), copy);

  // A second record of the line moves both values halfway to its share.
  WriteFileText(dir + "/second.txt", Record("Ann", "Bob", " e4 e5 {100 10 0}"));
  RunEngine("import second.txt\n", "", {}, dir);
  EXPECT_EQ(RecordOf(dir, "e4").learned_value, 0.75f);
  EXPECT_EQ(RecordOf(dir, "e4 e5").learned_value, 0.75f);

  // "clear" wipes every learned value and book.lrn first: one import's book and records.
  RunEngine("import lines.txt clear\n", "", {}, dir);
  const std::string once = ReadFileText(dir + "/book.bin");
  EXPECT_EQ(ReadFileText(dir + "/book.lrn"), copy);
  EXPECT_EQ(LearnedBytes(dir, "e4"), "00 00 00 3f");
  EXPECT_NE(once, built);
  RunEngine("import lines.txt\nimport lines.txt clear\n", "", {}, dir);
  EXPECT_EQ(ReadFileText(dir + "/book.bin"), once);
  EXPECT_EQ(ReadFileText(dir + "/book.lrn"), copy);
}

TEST(LearningImport, ABookWithoutAChoiceKeepsItsValuesAndTheGameKeepsItsRecord) {
  const std::string dir = BookDirectory({"1. e4 e5"});
  const std::string built = ReadFileText(dir + "/book.bin");
  // A word that is no move ends the record's moves; the record still counts.
  WriteFileText(dir + "/lines.txt",
                Record("Ann", "Bob", " e4 e5 {50 10 0}") + Record("C", "D", " e4 xyz e5 {-40 3 100}"));
  EngineRun run = RunEngine("xboard\nforce\nd4\nd5\nimport lines.txt\nquit\n", "", {}, dir);
  EXPECT_TRUE(Contains(run.out, "added 2 learned book lines to book.bin\n")) << run.out;
  EXPECT_EQ(ReadFileText(dir + "/book.bin"), built);
  EXPECT_TRUE(Contains(ReadFileText(dir + "/book.lrn"),
                       "[White \"C\"]\n[Black \"D\"]\n" + TodaysDateTag() + "\n e4 {-40 3 100}\n"))
      << ReadFileText(dir + "/book.lrn");
  // The build ran with the first numbered pair.
  EXPECT_EQ(ReadFileText(dir + "/game.002"), "       d4\n       d5\n");
}

TEST(LearningImport, CapScoresAreStoredForTheMoveOfEachLine) {
  const std::string dir = BookDirectory({"1. e4 e5", "1. d4 d5"});
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
  WriteFileText(dir + "/cap.epd", start + " acd 20; ce 35; pm e4;\n" +              // 1
                                      start + " acd 12; ce -20; pv d4 d5 Nf3;\n" +  // 2: the first move only
                                      start + " acd 5; pm e4;\n" +                  // 3: no ce
                                      start + " acd 5; ce 10; pm e4\n" +            // 4: pm without ";"
                                      start + " acd 5; ce 10; pm Ke2;\n" +          // 5: not a legal move
                                      start + " ce 10; pm e4; acd 5;\n" +           // 6: acd after the move
                                      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - acd 9; ce 15; "
                                      "pv\te5\tNf3;\n");  // 7: tabs around the first move
  EngineRun run = RunEngine("import cap.epd\n", "", {}, dir);
  EXPECT_EQ(RecordOf(dir, "e4").cap_value, 35);
  EXPECT_EQ(RecordOf(dir, "d4").cap_value, -20);
  EXPECT_EQ(RecordOf(dir, "d4 d5").cap_value, kNoCapValue);
  EXPECT_EQ(RecordOf(dir, "e4 e5").cap_value, 15);
  EXPECT_TRUE(Contains(run.out, "\nERROR  CAP input line with no ce field\nline number 3\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "\nERROR  CAP input line with partial pm field\nline number 4\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "\nERROR  bad move in CAP input file\nline number 5  pm=/Ke2/  wtm=1\n"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "\nERROR  CAP input line with no acd field\nline number 6\n")) << run.out;
  EXPECT_FALSE(Contains(run.out, "processed")) << "general messages are off after an import\n" << run.out;

  WriteFileText(dir + "/d4.epd", start + " acd 20; ce 50; pm d4;\n");
  RunEngine("import d4.epd clear\n", "", {}, dir);
  EXPECT_EQ(RecordOf(dir, "e4").cap_value, kNoCapValue);
  EXPECT_EQ(RecordOf(dir, "d4").cap_value, 50);
}

TEST(LearningImport, TheEnginesOwnLearningFilesAreRefusedUnderAnyName) {
  const std::string dir = BookDirectory({"1. e4 e5", "1. d4 d5"});
  WriteFileText(dir + "/book.lrn", Record("Ann", "Bob", " e4 e5 {50 10 0}"));
  std::filesystem::create_symlink(dir + "/book.lrn", dir + "/link.txt");
  const std::string built = ReadFileText(dir + "/book.bin");
  // The log takes every message of the import: read back, it would never end.
  EngineRun run = RunEngine(
      "import book.lrn\nimport ./book.lrn clear\nimport link.txt\nimport position.lrn\nimport log.002\n", "",
      {}, dir, 20);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Contains(run.out,
                       "import: log.002 is a file Tavrok writes to while it imports: nothing is imported.\n"))
      << run.out;
  size_t refusals = 0;
  for (size_t at = 0; (at = run.out.find("ERROR  you must not import either book.lrn or position.lrn\n"
                                         "       if you really want to do this, first rename them to\n"
                                         "       another filename and import those files.\n",
                                         at)) != std::string::npos;
       at++)
    refusals++;
  EXPECT_EQ(refusals, 4u) << run.out;
  EXPECT_EQ(ReadFileText(dir + "/book.lrn"), Record("Ann", "Bob", " e4 e5 {50 10 0}"));
  EXPECT_EQ(ReadFileText(dir + "/book.bin"), built);
}

TEST(LearningImport, MissingFilesAreReportedAndNothingChanges) {
  const std::string dir = MakeTempDir();
  // Only regular files are read: a directory reads as nothing, a pipe waits for ever.
  std::filesystem::create_directory(dir + "/sub");
  ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
  WriteFileText(dir + "/lines.txt", Record("Ann", "Bob", " e4 e5 {50 10 0}"));
  WriteFileText(dir + "/cap.epd",
                "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - acd 20; ce 35; pm e4;\n");
  EngineRun run = RunEngine(
      "import x\nimport lines.txt\nimport lines.txt clear\nimport cap.epd\nimport cap.epd clear\nimport\n"
      "import sub\nimport pipe\n",
      "", {}, dir, 20);
  EXPECT_EQ(run.status, 0) << run.out;
  for (const char* name : {"x", "sub", "pipe"})
    EXPECT_TRUE(Contains(run.out, std::string("unable to open ") + name + " for input\n")) << run.out;
  size_t refusals = 0;
  for (size_t at = 0; (at = run.out.find("import: book.bin is not open for writing: nothing is imported.\n",
                                         at)) != std::string::npos;
       at++)
    refusals++;
  EXPECT_EQ(refusals, 4u) << run.out;
  EXPECT_TRUE(Contains(run.out, "usage:  import <filename> [clear]\n")) << run.out;
  EXPECT_EQ(ReadFileText(dir + "/book.lrn"), "");

  // Without book.lrn and position.bin (directories of those names, which cannot be opened).
  const std::string other = BookDirectory({"1. e4 e5", "1. d4 d5"});
  const std::string built = ReadFileText(other + "/book.bin");
  for (const char* name : {"/book.lrn", "/position.bin", "/position.lrn"})
    std::filesystem::remove(other + name);
  std::filesystem::create_directory(other + "/book.lrn");
  std::filesystem::create_directory(other + "/position.bin");
  WriteFileText(other + "/lines.txt", Record("Ann", "Bob", " e4 e5 {50 10 0}"));
  WriteFileText(other + "/lessons.txt",
                "position\n" + Record("a", "b", "setboard 8/8/8/8/8/8/8/K6k w\n{1 0 60}"));
  EngineRun missing = RunEngine("learn 7\nimport lines.txt\nimport lessons.txt\n", "", {}, other);
  EXPECT_EQ(missing.status, 0) << missing.out;
  EXPECT_TRUE(Contains(missing.out, "import: book.lrn is not open: nothing is imported.\n")) << missing.out;
  EXPECT_TRUE(Contains(missing.out, "import: position.bin is not open: nothing is imported.\n"))
      << missing.out;
  EXPECT_EQ(ReadFileText(other + "/book.bin"), built);
  EXPECT_TRUE(std::filesystem::is_directory(other + "/position.bin"));
}
