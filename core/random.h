// The program's own random generator: additive lagged Fibonacci with lags 24 and 55,
// seeded from a fixed table on its first draw, so every run draws the same sequence
// (the hash keys and the book files depend on it).
#pragma once

#include <cstdint>

extern uint32_t random_state[55];  // generator words; filled from the seed table on first use
extern int random_tap_low;         // index i of the next step (starts at 23)
extern int random_tap_high;        // index j of the next step (starts at 54)
extern bool random_unseeded;       // set at load; cleared by the first draw

uint32_t DrawRandomU32();
// Two steps: the first gives the low 32 bits, the second the high 32 bits.
uint64_t DrawRandomU64();
