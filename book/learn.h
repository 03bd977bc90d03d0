// Book learning and result learning.
#pragma once

// Learns from the engine's searches after it left the book (kind 0), at once at the
// end of a game (kind 1), or from a game result (kind 2, force 1).
void LearnBook(int wtm, int value, int depth, int force, int kind);
