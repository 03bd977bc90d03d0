// King safety, development, and the per-search tables derived from the evaluation
// weights. Everything in White's view: White's defects and penalties subtract.
#pragma once

#include <cstdint>

struct SearchContext;

// Per-search tables, rebuilt by PrepareSearchTables from the weights.
extern int32_t white_king_danger_curve[64];  // penalty by White's king defect count
extern int32_t black_king_danger_curve[64];
extern int32_t scaled_king_tropism[128];  // by tropism sum + 8
extern int32_t scaled_pawn_ram[9];        // by number of pawn rams
extern int trojan_horse_watch;            // 1: the trojan-horse threat is scored in this search

// Kept between searches (start at 0 at load, never reset).
extern int last_root_side;        // root side to move of the previous search
extern int last_trojan_flag;      // trojan_horse_watch of the previous search
extern int last_hash_clear_move;  // game_move_number at the last root-side or trojan clearing

// Shelter, castling and open-file defects of both kings, looked up in the danger
// curves; sets both defect counts and may move the king anchors.
int ScoreKingShelter(SearchContext* ctx, int ply);

// Opening duties of a side that still had castling rights at the root.
int ScoreWhiteDevelopment(const SearchContext* ctx, int ply);
int ScoreBlackDevelopment(const SearchContext* ctx, int ply);

// Before every search, evaluation test and "score": rebuilds the per-search tables
// for root side `wtm`, decides the trojan watch and clears the hash tables when the
// root side or the watch changed or the fifty-move counter runs high.
void PrepareSearchTables(SearchContext* ctx, int wtm);
