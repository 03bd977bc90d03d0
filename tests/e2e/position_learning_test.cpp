// Position learning through the real binary: the lesson "store" writes, byte for byte,
// the import of a position.lrn into fresh files, a damaged position.bin, and a lesson
// that changes the engine's move.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "core/context.h"
#include "core/version.h"
#include "search/hash.h"
#include "support/test_book.h"
#include "support/test_positions.h"
#include "support/test_support.h"

namespace {

std::string Hex(const std::string& bytes) {
  std::string text;
  char digits[4];
  for (unsigned char b : bytes) {
    std::snprintf(digits, sizeof digits, "%02x ", b);
    text += digits;
  }
  if (!text.empty()) text.pop_back();
  return text;
}

// The readable record of one lesson with the default player names.
std::string LessonText(const std::string& position, const std::string& numbers) {
  return std::string("[White \"unknown\"]\n[Black \"Tavrok ") + kVersionString + "\"]\n" + TodaysDateTag() +
         "\nsetboard " + position + "\n{" + numbers + "}\n";
}

uint64_t Word64(const std::string& bytes, size_t offset) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; i--) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq";
constexpr const char* kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq";

// Runs the engine in `dir` on `input` with the files it writes limited to `limit`
// bytes, as a full disk stops them (a write past the limit fails); answers what it
// printed.
std::string RunEngineWithFileLimit(const std::string& dir, const std::string& input, rlim_t limit) {
  const std::string in_path = dir + "/.stdin", out_path = dir + "/.stdout";
  WriteFileText(in_path, input);
  pid_t child = fork();
  if (child == 0) {
    int in = open(in_path.c_str(), O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    signal(SIGXFSZ, SIG_IGN);
    rlimit size;
    getrlimit(RLIMIT_FSIZE, &size);
    size.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &size);
    ExecEngine(dir, "");
  }
  int status = 0;
  waitpid(child, &status, 0);
  return ReadFileText(out_path);
}

}  // namespace

TEST(PositionLearningRun, StoreWritesTheLessonOfTheGamePosition) {
  EngineRun run = RunEngine(std::string("store 5\nsetboard ") + kAfterE4 + "\nstore 1\n");
  EXPECT_TRUE(Contains(run.out, "learning position, wtm=1  value=500\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "learning position, wtm=0  value=100\n")) << run.out;
  const std::string bin = ReadFileText(run.dir + "/position.bin");
  ASSERT_EQ(bin.size(), 8u + 2 * 16) << Hex(bin);
  EXPECT_EQ(Hex(bin.substr(0, 8)), "02 00 00 00 01 00 00 00");
  EXPECT_EQ(Hex(bin.substr(8, 16)), "f4 01 c9 19 00 00 00 18 9e ca 45 ee 4c 9e d1 a2");
  // With Black to move the key is the complement of the position's key.
  SetTestPosition(kAfterE4);
  EXPECT_EQ(Word64(bin, 8 + 16 + 8), ~search_context->current_board.hash_key);
  EXPECT_EQ(Word64(bin, 8 + 16),
            uint64_t{PackMoveWord(0, kBoundExact, 0, 0)} << 32 | PackScoreWord(3300, 100));
  EXPECT_EQ(ReadFileText(run.dir + "/position.lrn"),
            "position\n" + LessonText(kStart, "500 0 3300") + LessonText(kAfterE4, "100 0 3300"));
}

TEST(PositionLearningRun, StoreAfterASearchHasNoMove) {
  // The kept line of the search is no part of a stored lesson.
  EngineRun run = RunEngine("sd 2\ngo\nstore 3\n");
  const std::string bin = ReadFileText(run.dir + "/position.bin");
  ASSERT_GE(bin.size(), 24u) << run.out;
  const uint32_t newest = static_cast<unsigned char>(bin[4]) | static_cast<unsigned char>(bin[5]) << 8;
  EXPECT_EQ(Word64(bin, 8 + 16 * newest) >> 32, uint64_t{3} << 27) << Hex(bin);
}

TEST(PositionLearningRun, ImportingAPositionFileIntoFreshFilesGivesTheSameFiles) {
  // Black to move, and an en-passant square without castling rights ("-" before it).
  EngineRun lessons = RunEngine(std::string("store 5\nsetboard ") + kAfterE4 +
                                "\nstore 1\nsetboard 4k3/8/8/3pP3/8/8/8/4K3 w - d6\nstore -2\n");
  EXPECT_TRUE(
      Contains(ReadFileText(lessons.dir + "/position.lrn"), "setboard 4k3/8/8/3pP3/8/8/8/4K3 w - d6\n"));
  const std::string dir = MakeTempDir();
  std::filesystem::copy_file(lessons.dir + "/position.lrn", dir + "/lessons.txt");
  EngineRun import = RunEngine("import lessons.txt\n", "", {}, dir);
  EXPECT_EQ(import.status, 0);
  EXPECT_EQ(Hex(ReadFileText(dir + "/position.bin")), Hex(ReadFileText(lessons.dir + "/position.bin")));
  EXPECT_EQ(ReadFileText(dir + "/position.lrn"), ReadFileText(lessons.dir + "/position.lrn"));

  // "clear" starts both files again: one import holds the records once.
  EngineRun again = RunEngine("import lessons.txt\nimport lessons.txt clear\n", "", {}, dir);
  EXPECT_EQ(Hex(ReadFileText(dir + "/position.bin")), Hex(ReadFileText(lessons.dir + "/position.bin")));
  EXPECT_EQ(ReadFileText(dir + "/position.lrn"), ReadFileText(lessons.dir + "/position.lrn"));
}

TEST(PositionLearningRun, ImportReportsRecordsItCannotStore) {
  // A value, a move and a depth that do not fit an entry; a move that is not legal in
  // its position (a queen from the empty d4: the search would play it); a record
  // without "setboard", with e2-e4.
  const std::string dir = MakeTempDir();
  WriteFileText(dir + "/lessons.txt",
                "position\n"
                "[White \"a\"]\n[Black \"b\"]\n[Date \"2001.01.01\"]\nsetboard " +
                    std::string(kStart) +
                    "\n{40000 0 60}\n"
                    "[White \"a\"]\n[Black \"b\"]\n[Date \"2001.01.01\"]\nsetboard " +
                    kStart +
                    "\n{10 2097152 60}\n"
                    "[White \"a\"]\n[Black \"b\"]\n[Date \"2001.01.01\"]\nsetboard " +
                    kStart +
                    "\n{10 0 -60}\n"
                    "[White \"a\"]\n[Black \"b\"]\n[Date \"2001.01.01\"]\nsetboard " +
                    kAfterE4 +
                    "\n{10 31003 60}\n"
                    "[White \"c\"]\n[Black \"d\"]\n[Date \"2001.01.01\"]\nposition " +
                    kStart + "\n{-25 5900 120}\n");
  EngineRun run = RunEngine("import lessons.txt\n", "", {}, dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Contains(run.out, "ERROR.  missing setboard command in file.\n")) << run.out;
  size_t reports = 0;
  for (size_t at = 0; (at = run.out.find("does not fit a table entry", at)) != std::string::npos; at++)
    reports++;
  EXPECT_EQ(reports, 3u) << run.out;
  EXPECT_TRUE(
      Contains(run.out, "ERROR.  position record 4 has a move that is not legal in its position: skipped.\n"))
      << run.out;
  const std::string bin = ReadFileText(dir + "/position.bin");
  ASSERT_EQ(bin.size(), 24u) << Hex(bin);
  EXPECT_EQ(Word64(bin, 8), uint64_t{PackMoveWord(0, kBoundExact, 0, 5900)} << 32 | PackScoreWord(120, -25));
  const std::string text = ReadFileText(dir + "/position.lrn");
  EXPECT_TRUE(Contains(text, "[White \"c\"]\n[Black \"d\"]\n")) << text;
  EXPECT_TRUE(Contains(text, std::string("setboard ") + kStart + "\n{-25 5900 120}\n")) << text;
}

TEST(PositionLearningRun, ADamagedPositionFileIsReportedAndLeftAsItIs) {
  const std::string dir = MakeTempDir();
  const std::string damaged("\x70\x11\x01\x00\x00\x00\x00\x00", 8);  // 70000 lessons in an empty ring
  WriteFileText(dir + "/position.bin", damaged);
  EngineRun run = RunEngine("store 5\n", "", {}, dir);
  EXPECT_TRUE(Contains(run.out, "ERROR.  the header of position learning file [" + dir +
                                    "/position.bin] does not fit the file:\n"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "position.bin and position.lrn are not open: nothing is stored.\n"))
      << run.out;
  EXPECT_FALSE(Contains(run.out, "learning position")) << run.out;
  EXPECT_EQ(ReadFileText(dir + "/position.bin"), damaged);
}

TEST(PositionLearningRun, ALessonChangesTheEnginesMove) {
  // After 1. a3 Black is lost by 30 pawns: the engine playing White takes that line.
  const char* after_a3 = "setboard rnbqkbnr/pppppppp/8/8/8/P7/1PPPPPPP/RNBQKBNR b KQkq\n";
  EngineRun taught = RunEngine(std::string(after_a3) + "store -30\nnew\nst 1\ngo\n");
  EXPECT_TRUE(Contains(taught.out, "White(1): a3")) << taught.out;
  EngineRun untaught = RunEngine(std::string(after_a3) + "new\nst 1\ngo\n");
  EXPECT_TRUE(Contains(untaught.out, "White(1): ")) << untaught.out;
  EXPECT_FALSE(Contains(untaught.out, "White(1): a3")) << untaught.out;
}

TEST(PositionLearningRun, AFullDiskCostsTheNewLessonButNoneOfTheOldOnes) {
  std::string ring = std::string("\xff\x00\x00\x00\xfe\x00\x00\x00", 8);  // 255 lessons, the newest in 254
  for (int k = 0; k < 255 * 16; k++) ring += static_cast<char>(k * 7 + 1);
  for (rlim_t room : {0, 8}) {  // no byte of the new entry fits, or half of it
    const std::string dir = MakeTempDir();
    WriteFileText(dir + "/position.bin", ring);
    const std::string out = RunEngineWithFileLimit(dir, "store 1\n", ring.size() + room);
    EXPECT_EQ(CountOf(out, "ERROR.  writing position learning file [" + dir +
                               "/position.bin] failed: the lesson is not stored.\n"),
              1)
        << out;
    EXPECT_EQ(Hex(ReadFileText(dir + "/position.bin")), Hex(ring)) << room;
    EXPECT_EQ(ReadFileText(dir + "/position.lrn"), "position\n") << room;

    // The next start keeps position learning on, and its lesson follows the 255.
    EngineRun next = RunEngine("store 1\n", "", {}, dir);
    EXPECT_FALSE(Contains(next.out, "does not fit the file")) << next.out;
    EXPECT_TRUE(Contains(next.out, "learning position, wtm=1  value=100\n")) << next.out;
    const std::string bin = ReadFileText(dir + "/position.bin");
    ASSERT_EQ(bin.size(), ring.size() + 16) << room;
    EXPECT_EQ(Hex(bin.substr(0, 8)), "00 01 00 00 ff 00 00 00");
    EXPECT_TRUE(bin.substr(8, ring.size() - 8) == ring.substr(8)) << room;
    EXPECT_EQ(ReadFileText(dir + "/position.lrn"), "position\n" + LessonText(kStart, "100 0 3300")) << room;
  }
}
