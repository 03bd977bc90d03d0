// Position learning: lessons about positions where the score dropped, kept in
// position.bin and position.lrn, and seeded into the transposition table.
#pragma once

// Puts the learned positions into the transposition table after it was cleared.
// Stands for position learning, which is not built yet: with no learned positions
// there is nothing to seed.
void SeedHashFromPositionFile();

// Stores a lesson for the game position after the engine's search, given the side
// that searched, the previous search's score and this one's.
void StorePositionLesson(int wtm, int previous_score, int score);
