// Shared set-up of the fuzz targets (libFuzzer, built with TAVROK_FUZZ): the engine's
// tables and search context once per process, its messages silenced, and the game
// brought back to the start position before each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Initialises the engine once; standard output goes to /dev/null.
void PrepareFuzzEngine();

// The start position with White to move, no stored start text, no command file.
void ResetFuzzGame();

// The input as a text without NUL bytes, at most `limit` characters.
std::string FuzzText(const uint8_t* data, size_t size, size_t limit);

// Plays every pseudo-legal move of the side to move at ply 0 and takes it back, checking
// the position after each (the check ends the process on any disagreement).
void CheckEveryMove();
