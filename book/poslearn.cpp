#include "book/poslearn.h"

// Stands in for position learning until the learning files are written: nothing is stored.
void StorePositionLesson(int, int, int) {}
