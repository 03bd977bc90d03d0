// Spoken moves: the words of move texts and event words, and the wave player's
// children (waited for, cut short, reaped, or never started).
#include "interface/speech.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace {

// The words as "word" for a waited word and "word~" for one that is not waited for.
std::string Spoken(const char* text) {
  std::string out;
  for (const SpokenWord& w : ListSpokenWords(text))
    out += (out.empty() ? "" : " ") + w.word + (w.wait ? "" : "~");
  return out;
}

TEST(SpeechWords, MovesAndEventWords) {
  const struct {
    const char* text;
    const char* words;
  } cases[] = {
      {"Nf3", "Knight ffrom 3to~"},
      {"exd5", "efrom Takes dfrom 5to~"},
      {"Qh7#", "Queen hfrom 7to~ Checkmate"},
      {"O-O", "O-O~"},
      {"O-O-O", "O-O-O~"},
      {"O-O+", ""},
      {"e8=Q+", "efrom 8to~ Queen"},
      {" Checkmate", "Checkmate~"},
      {" Drawaccept", "Drawaccept~"},
      {"Resign", "Resign~"},
      {"", ""},
      {"   ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Spoken(c.text), c.words) << "'" << c.text << "'";
}

// A directory with a few wave files and a stand-in player that logs the file it plays,
// then sleeps `seconds`, or `rank_seconds` for a rank word.
std::string MakeSoundDir(const std::string& seconds, const std::string& rank_seconds) {
  std::string dir = MakeTempDir();
  mkdir((dir + "/Sounds").c_str(), 0755);
  mkdir((dir + "/Sounds/Eng").c_str(), 0755);
  mkdir((dir + "/bin").c_str(), 0755);
  for (const char* word : {"efrom", "4to", "Knight", "ffrom", "3to"})
    WriteFileText(dir + "/Sounds/Eng/" + word + ".wav", "");
  WriteFileText(dir + "/bin/aplay", "#!/bin/sh\necho \"$2\" >> '" + dir +
                                        "/played'\ncase \"$2\" in *to.wav) sleep " + rank_seconds +
                                        ";; *) sleep " + seconds + ";; esac\n");
  chmod((dir + "/bin/aplay").c_str(), 0755);
  return dir;
}

// Runs `text` through the player in `dir` with `path` as PATH; answers the seconds it took.
double TimeSpeech(const std::string& dir, const std::string& path, const char* text) {
  std::string old_path = std::getenv("PATH");
  std::filesystem::path old_dir = std::filesystem::current_path();
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(chdir(dir.c_str()), 0);
  auto start = std::chrono::steady_clock::now();
  PlaySpeechForText(text);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  StopSpeech();
  std::filesystem::current_path(old_dir);
  setenv("PATH", old_path.c_str(), 1);
  return seconds;
}

bool HasUnreapedChild() { return waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD; }

TEST(SpeechPlayer, WaitsForWordsCutsRankWordsAndReapsEveryChild) {
  std::string dir = MakeSoundDir("0.3", "0");
  // "Nf3": Knight and ffrom are waited for, 3to is not.
  double seconds = TimeSpeech(dir, dir + "/bin:" + std::getenv("PATH"), "Nf3");
  EXPECT_GE(seconds, 0.6);
  EXPECT_LT(seconds, 5.0);
  EXPECT_FALSE(HasUnreapedChild());
  std::string played = ReadFileText(dir + "/played");
  EXPECT_EQ(played.substr(0, 47), "./Sounds/Eng/Knight.wav\n./Sounds/Eng/ffrom.wav\n") << played;

  // A rank word that would play for a minute is cut short by the next word.
  std::string slow = MakeSoundDir("0", "60");
  seconds = TimeSpeech(slow, slow + "/bin:" + std::getenv("PATH"), "4f");
  EXPECT_LT(seconds, 30.0);
  EXPECT_FALSE(HasUnreapedChild());
}

TEST(SpeechPlayer, SilentWithoutPlayerOrWaveFile) {
  std::string dir = MakeSoundDir("0", "0");
  TimeSpeech(dir, "/nonexistent", "Nf3");  // no player on PATH
  TimeSpeech(dir, dir + "/bin", "Qh7#");   // no wave files for these words
  EXPECT_EQ(ReadFileText(dir + "/played"), "");
  EXPECT_FALSE(HasUnreapedChild());
}

}  // namespace
