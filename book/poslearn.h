// Position learning.
#pragma once

// Puts the learned positions into the transposition table after it was cleared.
// Stands for position learning, which is not built yet: with no learned positions
// there is nothing to seed.
void SeedHashFromPositionFile();
