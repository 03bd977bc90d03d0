// Files that commands read, through the real binary: only a regular file is read. A
// directory, a device or a pipe gets the answer of a missing file, and a name longer
// than a word holds is refused rather than cut; either way the game stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace {

constexpr char kPosition[] = "4k3/8/8/8/8/8/4P3/4K3 w";

// A file named like the first 127 characters of the long name: a command that cut the
// name would read it and set up another position (as a command file, a titled position
// or a test suite) or start a game from it.
constexpr char kCutNameText[] = "title x\nsetboard 4k3/8/8/8/8/8/8/R3K3 w\n";

}  // namespace

TEST(InputFiles, OnlyRegularFilesAreReadAndLongNamesAreRefused) {
  const std::string dir = MakeTempDir();
  ASSERT_EQ(mkdir((dir + "/adir").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((dir + "/apipe").c_str(), 0600), 0);  // opening it would wait for a writer
  const std::string long_name(150, 'f');
  WriteFileText(dir + "/" + long_name.substr(0, 127), kCutNameText);

  struct Command {
    const char* word;
    const char* after_name;  // the words after the file name
    bool names_the_file;     // the missing-file answer names the file
  };
  const Command commands[] = {
      {"read", "", true},    {"reada", "", true}, {"input", "", false},
      {"load", " x", false}, {"test", "", true},  {"evtest", "", true},
  };
  const std::string names[] = {"adir", "/dev/zero", "apipe", long_name};
  for (const Command& c : commands) {
    for (const std::string& name : names) {
      const std::string line = std::string(c.word) + " " + name + c.after_name;
      SCOPED_TRACE(line);
      std::string answer =
          c.names_the_file ? "file " + name + " does not exist.\n" : "file does not exist.\n";
      if (name == long_name) answer = std::string(c.word) + ": a file name holds at most 127 characters.\n";
      EngineRun run = RunEngine(std::string("setboard ") + kPosition + "\n" + line + "\nsavepos\nquit\n", "",
                                {}, dir, 20);
      EXPECT_EQ(run.status, 0) << run.out;
      EXPECT_TRUE(Contains(run.out, "): " + answer)) << run.out;
      EXPECT_TRUE(Contains(run.out, std::string("setboard ") + kPosition + " \nFEN save complete.\n"))
          << run.out;
    }
  }
}

// The rc file and personality files are command files too.
TEST(InputFiles, ACommandFileThatIsADeviceIsNotRead) {
  const std::string dir = MakeTempDir();
  std::filesystem::create_symlink("/dev/zero", dir + "/tavrok.rc");
  EngineRun run = RunEngine("personality load /dev/zero\nsavepos\nquit\n", "", {}, dir, 20);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Contains(run.out, "ERROR.  Unable to open personality file /dev/zero\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\n")) << run.out;
}

TEST(InputFiles, AHelpFileThatIsADirectoryIsUnavailable) {
  const std::string dir = MakeTempDir();
  ASSERT_EQ(mkdir((dir + "/tavrok.hlp").c_str(), 0700), 0);
  EngineRun run = RunEngine("help\nquit\n", "", {}, dir, 20);
  EXPECT_TRUE(Contains(run.out, "ERROR.  Unable to open \"tavrok.hlp\" -- help unavailable\n")) << run.out;
}
