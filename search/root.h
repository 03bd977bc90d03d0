// The root of the search: the list of legal root moves (built and ranked once per
// search), the hand-out of root moves with the progress line, the search of each root
// move with a principal-variation window, and the adoption of a new best move.
#pragma once

#include <cstdint>

#include "core/types.h"

struct SearchContext;

struct RootMoveEntry {
  uint64_t subtree_nodes;     // nodes spent on the move in the current iteration
  PackedMove candidate_move;
  uint8_t search_flags;  // the bits below
};

// Root search flags: the window stages an iteration has widened through, and the hand-out.
inline constexpr uint8_t kRootFailLowFirst = 1;
inline constexpr uint8_t kRootFailLowSecond = 2;
inline constexpr uint8_t kRootFailLowThird = 4;
inline constexpr uint8_t kRootFailHighFirst = 8;
inline constexpr uint8_t kRootFailHighSecond = 16;
inline constexpr uint8_t kRootFailHighThird = 32;
inline constexpr uint8_t kRootHandedOut = 128;  // handed out in this iteration
inline constexpr uint8_t kRootFailLowBits = kRootFailLowFirst | kRootFailLowSecond | kRootFailLowThird;
inline constexpr uint8_t kRootFailHighBits = kRootFailHighFirst | kRootFailHighSecond | kRootFailHighThird;

extern RootMoveEntry root_move_list[256];  // the root moves, best first
extern int32_t root_move_count;            // entries in use
extern int32_t obvious_move_found;         // 1 when the best root move is obvious
extern int32_t root_move_filter;           // 0 all; > 0 only this move; < 0 all but the negated one ("search")
extern int32_t root_tb_swindle;            // the root is a tablebase draw that the side to move tries to win
extern int32_t root_tb_stop_blocked;       // blocks the driver's tablebase stop rule

// Builds root_move_list for the context's position with `wtm` to move.
void RankRootMoves(int wtm);
// Searches the root moves in list order; depth in sixtieths of a ply. Answers the
// iteration's score for `wtm`.
int SearchEachRootMove(SearchContext* ctx, int alpha, int beta, int wtm, int depth);
// Hands out the next root move into move_at_ply[1] (index in root_index) and answers
// 11, or 0 when the iteration is to end.
int SelectRootMove(SearchContext* ctx, int wtm);
// Moves the new best root move to the front of the list and prints its line.
void AdoptNewRootBest(SearchContext* ctx, int value, int beta);
