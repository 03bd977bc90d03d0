#include "book/poslearn.h"

void SeedHashFromPositionFile() {}

// Stands in for position learning until the learning files are written: nothing is stored.
void StorePositionLesson(int, int, int) {}
