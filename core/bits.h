// 64-bit set helpers and the byte/16-bit lookup tables behind them.
// A file set is a byte in which file f is bit 0x80 >> f (file a is the most significant bit).
#pragma once

#include <bit>
#include <cstdint>

#include "core/types.h"

extern uint8_t msb_index_16[65536];  // 15 - index of the highest set bit; 16 for 0
extern uint8_t lsb_index_16[65536];  // 15 - index of the lowest set bit; 16 for 0
extern uint8_t first_bit_8[256];     // lowest file of a file set; 8 for 0
extern uint8_t last_bit_8[256];      // highest file of a file set; 8 for 0
extern uint8_t bit_count_8[256];     // number of set bits
extern uint8_t adjacent_pair_8[256];  // higher file of the rightmost adjacent pair; 0 if none
extern uint8_t file_gap_8[256];       // most empty files between two consecutive set files
extern int8_t outside_passer_test[256][256];     // [passer files][enemy pawn files]
extern int8_t outside_candidate_test[256][256];  // [candidate files][enemy pawn files]

// n <= 64: the n most significant bits; 64 < n < 128: the 128 - n least
// significant bits; 128: empty.
Bitboard ComputeBitMask(int n);

// The bit of file f in a file set.
inline constexpr uint8_t FileBit(int file) { return static_cast<uint8_t>(0x80 >> file); }

inline int CountBits(Bitboard set) { return std::popcount(set); }

// Lowest-numbered square (the most significant set bit); 64 for an empty set.
inline int FindLowestSquare(Bitboard set) { return set ? std::countl_zero(set) : 64; }

// Highest-numbered square (the least significant set bit); 16 for an empty set.
inline int FindHighestSquare(Bitboard set) { return set ? 63 - std::countr_zero(set) : 16; }

// Fills every table above; the first of the start-up builders.
void BuildBitScanTables();
