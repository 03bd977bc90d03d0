#include "interface/cmd_eval.h"

#include "core/board.h"
#include "core/printer.h"
#include "interface/commands.h"
#include "search/eval/evaluate.h"
#include "search/eval/king.h"
#include "search/eval/material.h"
#include "search/eval/pawns.h"
#include "search/format.h"
#include "search/iterate.h"

int personality_loading = 0;

int RunScoreCommand(SearchContext* ctx) {
  BoardState* pos = &ctx->current_board;
  search_root_side = !wtm;
  ctx->ply_state[1] = ctx->ply_state[0];
  PrepareSearchTables(ctx, search_root_side);

  int total = ScorePosition(ctx, 1, wtm, -99999, 99999);
  if (!wtm) total = -total;
  const int material = ScoreMaterialAndTrades(pos);
  int development = 0;
  if (ctx->ply_state[1].black_castling) development += ScoreBlackDevelopment(ctx, 1);
  if (ctx->ply_state[1].white_castling) development += ScoreWhiteDevelopment(ctx, 1);
  int pawns = 0, passed = 0, races = 0;
  if (pos->w_pawn | pos->b_pawn) {
    pawns = ScorePawnStructure(ctx);
    passed = ScorePassers(ctx);
    races = ScorePawnRaces(ctx, wtm);
  }
  int king_safety = 0;
  if (!(pos->white_pieces <= 14 || pos->black_pieces <= 14)) king_safety = ScoreKingShelter(ctx, 1);
  const int pieces = total - material - development - pawns - passed - races - king_safety;

  PrintForClass(kShowGeneral, "note: scores are for the white side\n");
  PrintForClass(kShowGeneral, "material evaluation.................%s\n", FormatScoreColumn(material, 1));
  PrintForClass(kShowGeneral, "development.........................%s\n", FormatScoreColumn(development, 1));
  PrintForClass(kShowGeneral, "pawn evaluation.....................%s\n", FormatScoreColumn(pawns, 1));
  PrintForClass(kShowGeneral, "passed pawn evaluation..............%s\n", FormatScoreColumn(passed, 1));
  PrintForClass(kShowGeneral, "passed pawn race evaluation.........%s\n", FormatScoreColumn(races, 1));
  PrintForClass(kShowGeneral, "king safety evaluation..............%s\n", FormatScoreColumn(king_safety, 1));
  PrintForClass(kShowGeneral, "interactive piece evaluation........%s\n", FormatScoreColumn(pieces, 1));
  PrintForClass(kShowGeneral, "total evaluation....................%s\n", FormatScoreColumn(total, 1));
  return kCommandDone;
}
