// Material and the decisions about endings: the trade rule, pawnless endings, a
// boxed-in bare king, and which side can still win. All scores in White's view.
#pragma once

#include "core/board.h"

struct SearchContext;

// Winnability flags: bit 0 while White can win, bit 1 while Black can win.
inline constexpr int kWhiteCanWin = 1;
inline constexpr int kBlackCanWin = 2;

// material_evaluation corrected by the trade rule (trading pieces when ahead pays).
int ScoreMaterialAndTrades(const BoardState* pos);

// Without pawns: drive the bare king to the right corner (king, bishop and knight) or
// to the edge, kings close together for the stronger side.
int ScorePawnlessEnding(const BoardState* pos);

// 1 when the side to move has nothing but its king, stands on the edge with the enemy
// king on a confining square, and every flight square along the edge is attacked.
int IsBareKingBoxedIn(const SearchContext* ctx, int wtm);

// Which sides can still win (kWhiteCanWin | kBlackCanWin); reads the game's wtm for
// the tempo of the rook-pawn rules.
int ComputeWinnability(const BoardState* pos);
