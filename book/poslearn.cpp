#include "book/poslearn.h"

void SeedHashFromPositionFile() {}
