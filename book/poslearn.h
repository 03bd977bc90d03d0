// Position learning: lessons about positions where the score dropped, kept in
// position.bin and position.lrn.
#pragma once

// Stores a lesson for the game position after the engine's search, given the side
// that searched, the previous search's score and this one's.
void StorePositionLesson(int wtm, int previous_score, int score);
