// The "bench" command: six fixed positions searched to fixed depths, with the nodes
// and the speed they give. The positions are the one list that the search benchmark
// and the behaviour signature test also search, at their shorter depths.
#pragma once

#include <cstdint>

#include "core/context.h"

struct BenchPosition {
  const char* fen;  // board, side to move, castling ("-" for none)
  int depth;        // iterations of the "bench" command
  int short_depth;  // iterations of the search benchmark, seconds rather than a minute
};

inline constexpr BenchPosition kBenchPositions[] = {
    {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w -", 11, 9},
    {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq", 11, 9},
    {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w -", 14, 12},
    {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b -", 11, 9},
    {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b -", 12, 9},
    {"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq", 11, 9},
};

// The report of a run: "Total nodes", "Raw nodes per second", "Total elapsed time"
// and "SMP time-to-ply measurement" for `nodes` searched in `time` hundredths of a
// second. The elapsed time is in whole seconds; a run under one second takes its
// speeds from the hundredths (at least one).
void PrintBenchmarkReport(uint64_t nodes, int64_t time);

// Searches the six positions with the book closed and the display quiet, prints the
// report, and begins a new game. The command stream is left as it was.
void RunBenchmark();

// "bench".
int RunBenchCommand(SearchContext* ctx);
