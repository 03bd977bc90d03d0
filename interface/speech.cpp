#include "interface/speech.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kEventWords[] = {"O-O",       "O-O-O",  "Stalemate", "Drawaccept",
                                       "Drawoffer", "Resign", "Checkmate"};

// The word of one move character, or null.
const char* PieceWord(char c) {
  switch (c) {
    case 'K': return "King";
    case 'Q': return "Queen";
    case 'R': return "Rook";
    case 'B': return "Bishop";
    case 'N': return "Knight";
    case 'P': return "Pawn";
    case 'x': return "Takes";
    case '#': return "Checkmate";
    default: return nullptr;
  }
}

pid_t playing_child = 0;  // the player of a word not waited for, until it is reaped

// Waits for `child` to end, through interrupted waits.
void ReapChild(pid_t child) {
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// The first executable "aplay" on PATH, or empty.
std::string FindWavePlayer() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return "";
  for (const char* p = path;;) {
    size_t length = std::strcspn(p, ":");
    std::string candidate = length ? std::string(p, length) + "/aplay" : "./aplay";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (p[length] == '\0') return "";
    p += length + 1;
  }
}

// Starts the player on `file` with its standard streams on /dev/null; answers the
// child, or 0 when it could not start.
pid_t StartWavePlayer(const std::string& player, const std::string& file) {
  pid_t child = fork();
  if (child != 0) return child < 0 ? 0 : child;
  int null_device = open("/dev/null", O_RDWR);
  if (null_device < 0) _exit(127);
  for (int stream = 0; stream < 3; stream++) dup2(null_device, stream);
  close_range(3, ~0U, 0);  // the engine's files stay its own
  const char* argv[] = {"aplay", "-q", file.c_str(), nullptr};
  execv(player.c_str(), const_cast<char* const*>(argv));
  _exit(127);
}

void PlayWord(const SpokenWord& word) {
  StopSpeech();  // a word still playing is cut short by the next
  std::string file = "./Sounds/Eng/" + word.word + ".wav";
  if (access(file.c_str(), R_OK) != 0) return;
  std::string player = FindWavePlayer();
  if (player.empty()) return;
  pid_t child = StartWavePlayer(player, file);
  if (child == 0) return;
  if (word.wait)
    ReapChild(child);
  else
    playing_child = child;
}

}  // namespace

std::vector<SpokenWord> ListSpokenWords(const char* text) {
  std::vector<SpokenWord> words;
  while (*text == ' ') text++;
  for (const char* event : kEventWords) {
    if (std::strcmp(text, event) == 0) {
      words.push_back({event, 0});
      return words;
    }
  }
  for (const char* p = text; *p; p++) {
    if (const char* word = PieceWord(*p)) {
      words.push_back({word, 1});
    } else if (*p >= 'a' && *p <= 'h') {
      words.push_back({std::string(1, *p) + "from", 1});
    } else if (*p >= '1' && *p <= '8') {
      words.push_back({std::string(1, *p) + "to", 0});
    }
  }
  return words;
}

int PlaySpeechForText(const char* text) {
  static bool stop_registered = false;
  if (!stop_registered) {
    stop_registered = true;
    std::atexit(StopSpeech);
  }
  for (const SpokenWord& word : ListSpokenWords(text)) PlayWord(word);
  return 0;
}

void StopSpeech() {
  if (playing_child == 0) return;
  if (waitpid(playing_child, nullptr, WNOHANG) == 0) {
    kill(playing_child, SIGTERM);
    ReapChild(playing_child);
  }
  playing_child = 0;
}
