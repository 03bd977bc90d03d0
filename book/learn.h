// Book learning and result learning.
#pragma once

#include <cstdio>

// Learns from the engine's searches after it left the book (kind 0), at once at the
// end of a game (kind 1), or from a game result (kind 2, force 1).
void LearnBook(int wtm, int value, int depth, int force, int kind);

// The three tag lines that begin every learning record: the White and Black player
// names and today's date.
void WriteLearningTagLines(FILE* file);
