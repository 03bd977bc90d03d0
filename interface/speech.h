// Spoken moves: a move text or an event word becomes a sequence of recorded words,
// each the wave file "Sounds/Eng/<word>.wav" below the current directory, played by
// the first "aplay" on PATH. Without the player or the file the word is silent.
#pragma once

#include <string>
#include <vector>

// One recorded word; `wait` 1 when it is played to its end before the next starts.
struct SpokenWord {
  std::string word;
  int wait;
};

// The words `text` is spoken as: an event word ("O-O", "O-O-O", "Stalemate",
// "Drawaccept", "Drawoffer", "Resign", "Checkmate", leading blanks passed over) is one
// word not waited for; otherwise each move character that has a word gives it, the
// rank words not waited for, so the next word cuts them short.
std::vector<SpokenWord> ListSpokenWords(const char* text);

// Plays the words of `text` (the callers test speech_enabled). Answers 0.
int PlaySpeechForText(const char* text);

// Stops a word still playing and reaps its player; runs at exit too.
void StopSpeech();
