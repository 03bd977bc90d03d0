// Tablebase access through the binary: what "egtb", "tbpath" and "cache" report for the
// files found, and the files that end the process.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "support/tb_encoder.h"
#include "support/test_support.h"

namespace {

// Lengths in bytes of the two raw sides of kqk, which registration checks exactly: a file of 25628
// bytes in place of 25629 ends the process. The two sides differ in length, so the constants can't
// be swapped.
constexpr uint64_t kKqkWhite = 25629, kKqkBlack = 28644;

// The output without the console prompts.
std::string Unprompted(const std::string& out) {
  // A prompt ends without a newline, so the next output follows it on the same line. Prompts are
  // cut out wherever they stand, which lets a test match several lines as one block.
  return std::regex_replace(out, std::regex("(White|Black)\\(\\d+\\): "), "");
}

std::vector<uint8_t> Zeros(uint64_t n) { return std::vector<uint8_t>(n, 0); }

// The directory is created on demand, and one that exists already is no error. A failed ASSERT
// returns from this helper only: the calling lambda or test runs on, with the failure recorded.
void Write(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(WriteTbFileBytes(dir + "/" + name, bytes));
}

// A compressed kqk.nbw image changed by `change`.
std::vector<uint8_t> ChangedKqkFile(const std::function<void(std::vector<uint8_t>*)>& change,
                                    const TbEncodeOptions& options = {}) {
  // The image starts out valid, with the right decoded length, so an error that follows comes from
  // `change` or from `options`. `change` gets a pointer because it may resize the file as well as
  // alter its bytes.
  std::vector<uint8_t> file = EncodeTbFile(Zeros(kKqkWhite), options);
  change(&file);
  return file;
}

TEST(TablebaseRegistration, ReportsWhatIsFoundAndEndsOnBrokenFiles) {
  TbEncodeOptions blocks_4096;
  // The block size is a power of two: 1 << 12 = 4096, the number the error line repeats.
  blocks_4096.block_bits = 12;
  struct Case {
    const char* what;
    std::function<void(const std::string& dir)> files;
    std::string expected;  // a line of the output; DIR stands for the directory
    // The exit status: 1 where the file ends the process, 0 where the engine gets as far as
    // "quit".
    int status;
  };
  // In the "corrupted" lines the last number is the length found. The compressed file that is too
  // long holds 25629 + 8192 = 33821 bytes once decoded, so there the decoded length counts, not
  // the size on disk.
  const Case cases[] = {
      {"raw sides of kqk",
       [](const std::string& d) {
         Write(d, "kqk.nbw", Zeros(kKqkWhite));
         Write(d, "kqk.nbb", Zeros(kKqkBlack));
       },
       "3 piece tablebase files found", 0},
      {"a raw side one byte short", [](const std::string& d) { Write(d, "kqk.nbw", Zeros(kKqkWhite - 1)); },
       "*** DIR/kqk.nbw corrupted 25629 25629 25628", 1},
      {"a banner changed in one byte",
       [](const std::string& d) {
         // Flipping a bit with XOR changes the byte whatever its value was.
         Write(d, "kqk.nbw.emd", ChangedKqkFile([](auto* f) { (*f)[3] ^= 0x20; }));
       },
       "*** Unable to read DIR/kqk.nbw.emd - read error", 1},
      {"the format mark changed",
       [](const std::string& d) {
         Write(d, "kqk.nbw.emd", ChangedKqkFile([](auto* f) { (*f)[77] = 0x41; }));
       },
       "*** Unable to read DIR/kqk.nbw.emd - file broken", 1},
      {"80 bytes",
       [](const std::string& d) { Write(d, "kqk.nbw.emd", ChangedKqkFile([](auto* f) { f->resize(80); })); },
       "*** Unable to read DIR/kqk.nbw.emd - read error", 1},
      {"blocks of 4096 bytes",
       [&](const std::string& d) { Write(d, "kqk_nbw.emd", ChangedKqkFile([](auto*) {}, blocks_4096)); },
       "*** DIR/kqk_nbw.emd: Unsupported block size 4096", 1},
      {"a compressed side of the wrong length",
       [](const std::string& d) { Write(d, "kqk.nbw.emd", EncodeTbFile(Zeros(kKqkWhite + 8192))); },
       "*** DIR/kqk.nbw.emd corrupted 25629 25629 33821", 1},
      {"the short name form",
       [](const std::string& d) { Write(d, "kqkrnbb.emd", EncodeTbFile(Zeros(1649196))); },
       "4 piece tablebase files found", 0},
      {"no short name form for six men", [](const std::string& d) { Write(d, "knnknnnbw.emd", Zeros(100)); },
       "0 piece tablebase files found", 0},
      {"no Black side of a colour-symmetric table",
       [](const std::string& d) { Write(d, "kbkb.nbb", Zeros(1661823)); }, "0 piece tablebase files found",
       0},
      {"17 empty parts of a split 16-bit side",
       [](const std::string& d) {
         // Parts are named by one character, 0 to 9 and then a letter: part 9 gives krbknp.9.nbw,
         // part 10 krbknp.a.nbw and part 16 krbknp.g.nbw. Parts of zero length still count as
         // found.
         for (int part = 0; part < 17; part++)
           Write(
               d,
               std::string("krbknp.") + static_cast<char>(part < 10 ? '0' + part : 'a' + part - 10) + ".nbw",
               {});
       },
       "6 piece tablebase files found", 0},
      // Only regular files are tables: a directory reads as nothing, a device or a pipe
      // may never end; each is passed over as a file that cannot be opened.
      {"a directory named like a raw side",
       [](const std::string& d) { std::filesystem::create_directories(d + "/kqk.nbw"); },
       "0 piece tablebase files found", 0},
      {"a directory before the compressed form",
       [](const std::string& d) {
         // The directory takes the raw name, so the search has to go on to the .emd name to find
         // the table.
         std::filesystem::create_directories(d + "/kqk.nbw");
         Write(d, "kqk.nbw.emd", EncodeTbFile(Zeros(kKqkWhite)));
       },
       "3 piece tablebase files found", 0},
      {"a device named like a raw side",
       [](const std::string& d) { std::filesystem::create_symlink("/dev/zero", d + "/kqk.nbw"); },
       "0 piece tablebase files found", 0},
      {"a pipe named like a raw side",
       [](const std::string& d) { ASSERT_EQ(mkfifo((d + "/kqk.nbw").c_str(), 0600), 0); },
       "0 piece tablebase files found", 0},
      {"a directory as the first part of a split side",
       [](const std::string& d) {
         // Part 1 is a regular file, yet the count stays 0: a later part doesn't register a side
         // whose first part can't be opened.
         std::filesystem::create_directories(d + "/krbknp.0.nbw");
         Write(d, "krbknp.1.nbw", {});
       },
       "0 piece tablebase files found", 0},
  };
  for (const Case& c : cases) {
    // A fresh directory for each case keeps one case's files from being counted in the next.
    const std::string dir = MakeTempDir();
    c.files(dir);
    EngineRun run = RunEngine("egtb\nquit\n", "", {}, dir);
    std::string expected = std::regex_replace(c.expected, std::regex("DIR"), dir);
    // The added newline pins the end of the line, so a longer last number can't match. The start
    // stays open because a prompt may stand before the text.
    EXPECT_NE(run.out.find(expected + "\n"), std::string::npos) << c.what << "\n" << run.out;
    EXPECT_EQ(run.status, c.status) << c.what;
    // remove_all deletes a symbolic link itself and doesn't follow it, so the case linked to
    // /dev/zero leaves the device alone.
    std::filesystem::remove_all(dir);
  }
}

TEST(TablebaseRegistration, ACompressedFileReportsTheMemoryOfItsIndex) {
  const std::string dir = MakeTempDir();
  Write(dir, "kqk.nbw.emd", EncodeTbFile(Zeros(kKqkWhite)));
  EngineRun run = RunEngine("egtb\nquit\n", "", {}, dir);
  // The first digit must be 1 to 9, so a report of 0kb fails. The four lines must also follow each
  // other directly, with the memory line after the count.
  EXPECT_TRUE(
      std::regex_search(run.out, std::regex("EGTB access enabled\nusing tbpath=" + dir +
                                            "\n3 piece tablebase files found\n"
                                            "[1-9][0-9]*kb of RAM used for TB indices and decompression "
                                            "tables\n")))
      << run.out;
}

TEST(TablebaseRegistration, TheFirstDirectoryOfTheListWins) {
  const std::string good = MakeTempDir(), broken = MakeTempDir();
  Write(good, "kqk.nbw", Zeros(kKqkWhite));
  // Ten bytes is a wrong length for kqk.nbw, so whichever run reads this file ends with status 1.
  Write(broken, "kqk.nbw", Zeros(10));
  // The broken copy comes second and is never reported, so a table found once isn't looked up
  // again in later directories. This list is split by ";" and the next by ",": both separators
  // have to work.
  EngineRun first_good = RunEngine("egtb\nquit\n", "", {{"TAVROK_TB_PATH", good + ";" + broken}});
  EXPECT_NE(first_good.out.find("3 piece tablebase files found\n"), std::string::npos) << first_good.out;
  EXPECT_EQ(first_good.status, 0);
  // With the order reversed, the bad file ends the process; the good copy further on is no
  // fallback.
  EngineRun first_broken = RunEngine("egtb\nquit\n", "", {{"TAVROK_TB_PATH", broken + "," + good}});
  EXPECT_NE(first_broken.out.find("*** " + broken + "/kqk.nbw corrupted 25629 25629 10\n"), std::string::npos)
      << first_broken.out;
  EXPECT_EQ(first_broken.status, 1);
  std::filesystem::remove_all(good);
  std::filesystem::remove_all(broken);
}

TEST(TablebaseCommands, EgtbOnAnEmptyDefaultDirectory) {
  const std::string dir = MakeTempDir();
  std::filesystem::create_directories(dir + "/TB");
  // The path is relative and resolves against the run's directory, which is why TB is created
  // inside `dir`. The second "egtb" must print the whole report again.
  EngineRun run = RunEngine("egtb\negtb\nquit\n", "", {{"TAVROK_TB_PATH", "./TB"}}, dir);
  EXPECT_NE(
      Unprompted(run.out).find("EGTB access enabled\nusing tbpath=./TB\n0 piece tablebase files found\n"
                               "EGTB access enabled\nusing tbpath=./TB\n0 piece tablebase files found\n"),
      std::string::npos)
      << run.out;
  // The memory line appears only when there is something to report; with no tables it is left out,
  // not printed as 0kb.
  EXPECT_EQ(run.out.find("kb of RAM"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(TablebaseCommands, TbpathReadsTheDirectoriesAgain) {
  const std::string dir = MakeTempDir();
  // One directory holds a three-man table and the other a five-man table, so the count line shows
  // which were read. The count is that of the largest table: a and b together report 5.
  Write(dir + "/a", "kqk.nbw", Zeros(kKqkWhite));
  Write(dir + "/b", "kqqqk.nbw", Zeros(12479974));
  // Four commands in turn: a list in parentheses, a list whose parenthesis isn't closed, a single
  // path after a space, and a shortened command name. The second argument is the engine's command
  // line.
  EngineRun run = RunEngine("tbpath=(" + dir + "/a;" + dir + "/b)\ntbpath=(" + dir + "/a\ntbpath " + dir +
                                "/a\ntbp " + dir + "/b\nquit\n",
                            "tbpath=" + dir + "/b", {}, dir);
  // If the count line is missing, find gives npos, the largest value, and the comparison fails as
  // it should.
  const std::string out = Unprompted(run.out);
  // From the command line, before the start-up: directory b.
  EXPECT_LT(out.find("5 piece tablebase files found\n"), out.find("Tavrok v")) << run.out;
  // The lines must be adjacent: the unclosed list gives just its error, with no new count before
  // that of the next command.
  EXPECT_NE(out.find("5 piece tablebase files found\nERROR multiple paths must be enclosed in ( and )\n"
                     "3 piece tablebase files found\n"),
            std::string::npos)
      << run.out;
  // "tbp" contains no full path name: nothing is set or read again.
  EXPECT_EQ(out.find("3 piece tablebase files found\n5 piece"), std::string::npos) << run.out;
  std::filesystem::remove_all(dir);
}

TEST(TablebaseCommands, CacheSizes) {
  // A bare "cache" reports the size in use, as "hash" does, instead of sizing the cache to 0.
  EngineRun run = RunEngine("cache 2M\ncache\ncache 4096M\ncache 8259\ncache 64k\nquit\n");
  // Five commands give six lines, because the refused 4096M prints both the error and the 1M
  // default. Sizes are shown in whole units, rounded down: 8259 bytes is 8 * 1024 + 67 and prints
  // as 8K. The suffix is accepted in lower case too, as in 64k.
  EXPECT_NE(Unprompted(run.out).find("EGTB cache memory =    2M bytes.\n"
                                     "EGTB cache memory =    2M bytes.\n"
                                     "ERROR:  unable to malloc specified cache size, using default\n"
                                     "EGTB cache memory =    1M bytes.\n"
                                     "EGTB cache memory =    8K bytes.\n"
                                     "EGTB cache memory =   64K bytes.\n"),
            std::string::npos)
      << run.out;
}

}  // namespace
