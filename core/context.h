// The search context: the one working record of everything below the command level
// (position, per-ply stacks, repetition list, move pool, killers, history, statistics,
// evaluator scratch), and the records it holds: the principal variation, the
// move-selection state of a ply and the pawn-hash entry. The board routines take it
// as their first argument, so it lives on the ground floor.
#pragma once

#include <cstdint>

#include "core/board.h"
#include "core/types.h"

inline constexpr int kMovePoolSize = 5120;
inline constexpr int kMovePoolScratch = 4800;  // from here on: the notation writer's scratch list
inline constexpr int kSeenKeysSize = 256;

// Move-selection state of one ply.
struct MovePickState {
  int32_t phase;        // stage the next call starts in; the search sets 1 before a node's first call
  int32_t stage_count;  // good captures not yet handed out, or history moves handed out
  PackedMove* cursor;   // next entry to look at in the good-capture and final stages
};

// One pawn-hash entry, also the context's copy of the current structure's entry.
// File bytes hold file f in bit 0x80 >> f.
struct PawnCacheEntry {
  uint64_t pawn_key;        // pawn_hash_key of the structure; 0 in a cleared entry
  int16_t structure_score;  // White's view, after the pawn scoring scale factor
  uint8_t black_pawn_files;
  uint8_t black_kingside_shelter;   // shelter defects on files f-h
  uint8_t black_queenside_shelter;  // shelter defects on files a-c
  uint8_t black_passer_files;
  uint8_t black_candidate_files;
  uint8_t white_pawn_files;
  uint8_t white_kingside_shelter;
  uint8_t white_queenside_shelter;
  uint8_t white_passer_files;
  uint8_t white_candidate_files;
  uint8_t guarded_passer_flags;  // bit 0 White, bit 1 Black: a passer with a pawn beside or diagonally behind
  uint8_t distant_passer_flags;  // bit 0 White has an outside passer, bit 1 on both wings; bits 2, 3 Black
  uint8_t pawnless_files;
};
static_assert(sizeof(PawnCacheEntry) == 24);

// How a variation ends (VariationLine::tail_kind).
inline constexpr uint8_t kTailPlain = 0;
inline constexpr uint8_t kTailTableHit = 1;   // at an exact table hit: printing extends it from the table
inline constexpr uint8_t kTailTablebase = 2;  // at a tablebase result

// Principal variation: the line of ply p occupies moves[p..pathl].
struct VariationLine {
  PackedMove moves[65];
  uint8_t tail_kind;    // kTailPlain, kTailTableHit or kTailTablebase
  uint8_t pathl;        // ply of the last move of the line
  uint8_t found_depth;  // iteration depth in plies that produced the line
};

struct SearchContext {
  BoardState current_board;           // the searched position; between searches the game position
  uint64_t ply_key_stack[67];         // hash_key before the move at each ply
  uint64_t seen_keys[kSeenKeysSize];  // repetition list
  Bitboard pawn_union;                // evaluator scratch: pawns of both colours
  uint64_t nodes;
  uint64_t ply_pawn_key_stack[67];  // pawn_hash_key before the move at each ply
  PawnCacheEntry pawn_entry;        // copy of the current structure's pawn entry; key 0 invalid
  PlyState ply_state[67];           // 0 game position, 1 search root, 65 scratch, 66 its child
  MovePickState next_status[65];
  VariationLine ply_lines[65];  // entry 0: best root line so far
  int32_t seen_keys_top;        // newest game entry of seen_keys; -1 when empty
  PackedMove move_at_ply[65];
  PackedMove table_move[64];   // transposition-table move per ply; 0 none
  PackedMove* list_marks[66];  // moves of ply p lie from list_marks[p] to list_marks[p + 1]
  int32_t nodes_to_clock_check;
  uint32_t cutoffs;
  uint32_t first_move_cutoffs;
  uint32_t evals;
  int32_t tb_probes, tb_hits;
  int32_t ext_chk, ext_cap, ext_pp, ext_1rep, ext_mate;
  PackedMove killer_pair[65][2];  // newest first
  int32_t white_history[4096];    // by from and to (low 12 bits of the move)
  int32_t black_history[4096];
  PackedMove move_pool[kMovePoolSize];
  int32_t order_keys[256];  // sort values parallel to the current ply's list segment
  uint8_t check_flags[65];  // 1 when the side to move at that ply is in check
  int32_t white_king_defects, black_king_defects, white_king_anchor, black_king_anchor, endgame_flag;
  int32_t root_index;  // index in the root move list of the move being searched
  char searching_move_san[16];
  char root_count_text[16];  // "%d/%d": number of the move being searched / root moves
};

extern SearchContext* search_context;  // the one context; allocated at start-up, lives to exit
extern VariationLine saved_line;       // the last search's line, kept by the main loop

// Allocates the context on a 128-byte boundary, zero-filled, and sets search_context.
void AllocateSearchContext();
