#include "book/learn.h"

// Stands in for book and result learning until the opening book exists: nothing is learned.
void LearnBook(int, int, int, int, int) {}
