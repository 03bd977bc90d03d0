/*
 * Uses the opponent's time by guessing the reply and searching the position after it.
 * ThinkOnOpponentTime takes the guess from ponder_move, then from the transposition table, then
 * from a short search, and plays it on the game board. It runs the deepening loop for the other
 * side and afterwards undoes its changes to the board, the move number and the position history.
 * What happened during the search comes back through ponder_outcome, which decides the return
 * value.
 */
#include "search/ponder.h"

#include <cstdio>
#include <cstring>

#include "core/attacks.h"
#include "core/board.h"
#include "core/context.h"
#include "core/game_state.h"
#include "core/legality.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/notation.h"
#include "core/printer.h"
#include "core/settings.h"
#include "interface/interrupt.h"
#include "interface/poll.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/status.h"
#include "search/timecontrol.h"

int ponder_enabled = 1;
int ponder_search_score = 0;
int ponder_outcome = 0;
char predicted_move_text[16] = "none";

namespace {

// The source tells where the move came from: 1 the stored ponder move, 2 the transposition table,
// 3 the short search.
void ReportIllegalPonderMove(int source) {
  PrintForClass(kShowAlways, "ERROR.  ponder_move is illegal (%d).\n", source);
  PrintForClass(kShowAlways, "ERROR.  PV pathl=%d\n", saved_line.pathl);
  if (source != 3) PrintForClass(kShowAlways, "ERROR.  move=%d  %x\n", ponder_move, ponder_move);
}

void ClearKillers(SearchContext* ctx) {
  for (auto& pair : ctx->killer_pair) pair[0] = pair[1] = 0;
}

// The short search for a move to ponder on. Answers false when it found none.
bool PuzzleOverPonderMove(SearchContext* ctx, int wtm) {
  BudgetSearchTime(2);
  if (move_time_target < 20) return false;
  // While this is set SendThinkingOutput prints nothing, so it must be cleared again once the
  // search returns.
  finding_ponder_move = 1;
  ctx->ply_state[1] = ctx->ply_state[0];
  PrintForClass(kShowGeneral, "              puzzling over a move to ponder.\n");
  saved_line.pathl = 0;
  saved_line.found_depth = 0;
  // This search has the opponent at the root and the ponder search has the other side there, so
  // killers of the same ply belong to different sides. Clearing before and after keeps them apart.
  ClearKillers(ctx);
  RunDeepeningLoop(wtm, 2, 0);
  ClearKillers(ctx);
  finding_ponder_move = 0;
  const VariationLine& line = ctx->ply_lines[0];
  if (line.pathl < 1) return false;
  ponder_move = line.moves[1];
  // The first move becomes the ponder move and the rest shifts down one place, because the ponder
  // search starts one ply later. A line of 5 moves leaves 4, a line of 1 leaves none.
  for (int p = 2; p <= line.pathl; p++) saved_line.moves[p - 1] = line.moves[p];
  saved_line.pathl = static_cast<uint8_t>(line.pathl - 1);
  saved_line.found_depth = 0;
  if (!IsMoveLegal(ctx, 1, wtm, ponder_move)) {
    ReportIllegalPonderMove(3);
    ponder_move = 0;
    return false;
  }
  return true;
}

// The opponent's legal moves in the game position, for the move parser.
void ListPonderingLegalMoves(SearchContext* ctx, int wtm) {
  PackedMove* end = ListCaptureMoves(ctx, 0, wtm, pondering_legal_moves);
  end = ListQuietMoves(ctx, 0, wtm, end);
  pondering_legal_count = static_cast<int>(end - pondering_legal_moves);
  for (int i = 0; i < pondering_legal_count; i++) {
    PackedMove move = pondering_legal_moves[i];
    ApplyMove(ctx, 0, move, wtm);
    const BoardState& b = ctx->current_board;
    // The generators may list moves that leave the mover's own king attacked. Such entries are
    // zeroed but still counted, so readers of the list must skip zeros.
    if (IsSquareUnderAttack(&b, wtm ? b.white_king : b.black_king, !wtm)) pondering_legal_moves[i] = 0;
    RetractMove(ctx, 0, move, wtm);
  }
}

}  // namespace

int IsPonderInputPollable() {
  if (batch_mode) return 0;
  return xboard_mode || ics_mode || IsStandardInputTerminal();
}

int ThinkOnOpponentTime(int wtm) {
  SearchContext* ctx = search_context;
  if (!ponder_enabled || force_mode || game_is_over) return 0;
  if (IsInputWaiting() || HasDeferredLines()) return 0;
  // A ponder search ends only through input: without input that can be looked at
  // during the search it would never end.
  if (!IsPonderInputPollable()) return 0;

  std::snprintf(predicted_move_text, sizeof predicted_move_text, "none");
  const int move_number = game_move_number;
  ctx->ply_state[1] = ctx->ply_state[0];

  // A stored move may no longer fit the game position, so it is checked first; dropping it lets
  // the next sources be tried.
  if (ponder_move && !IsMoveLegal(ctx, 1, wtm, ponder_move)) {
    ReportIllegalPonderMove(1);
    ponder_move = 0;
  }
  if (!ponder_move) {
    int alpha = -999999, beta = 999999, threat = 0;
    ProbeTransTable(ctx, 0, 0, wtm, &alpha, &beta, &threat);
    if (ctx->table_move[0]) {
      ponder_move = ctx->table_move[0];
      if (!IsMoveLegal(ctx, 1, wtm, ponder_move)) {
        ReportIllegalPonderMove(2);
        ponder_move = 0;
      }
    }
  }
  if (!ponder_move && !PuzzleOverPonderMove(ctx, wtm)) return 0;
  // The short search may have been ended by input that the main loop must read.
  if (IsInputWaiting()) return 0;

  std::snprintf(predicted_move_text, sizeof predicted_move_text, "%s", FormatMoveText(ctx, ponder_move, 0, wtm));
  PrintForClass(kShowGeneral, "%s(%d): %s [pondering]\n", wtm ? "White" : "Black", game_move_number,
                predicted_move_text);
  if (show_thinking) {
    std::printf("Hint: %s\n", predicted_move_text);
    std::fflush(stdout);
  }

  // The list must be made before the predicted move is applied, as it describes the position in
  // which the opponent is still to move.
  ListPonderingLegalMoves(ctx, wtm);
  // Kept in a local copy so that the final RetractMove undoes the very move applied here, even if
  // the global ponder_move changes during the search.
  const PackedMove predicted_move = ponder_move;
  ApplyMove(ctx, 0, predicted_move, wtm);
  const PackedMove previous_opponent_move = recent_opponent_move;
  recent_opponent_move = predicted_move;
  // When the key array is full nothing is pushed, and the flag makes sure that nothing is popped
  // later either.
  const bool pushed = ctx->seen_keys_top + 1 < kSeenKeysSize;
  if (pushed) ctx->seen_keys[++ctx->seen_keys_top] = ctx->current_board.hash_key;
  if (kibitz_level) std::snprintf(book_candidates_text, sizeof book_candidates_text, "n/a");

  searching_own_move = 0;
  ponder_search_active = 1;
  // A predicted Black move completes the full move, so the searched position carries the next
  // number; the saved number is put back afterwards.
  if (!wtm) game_move_number++;
  // Reset before the search so that a value left by an earlier one cannot decide the result below.
  ponder_outcome = 0;
  ponder_search_score = RunDeepeningLoop(!wtm, 1, 0);

  game_move_number = move_number;
  ponder_search_active = 0;
  searching_own_move = 0;
  if (pushed) ctx->seen_keys_top--;
  recent_opponent_move = previous_opponent_move;
  RetractMove(ctx, 0, predicted_move, wtm);
  // Outcome 1 returns 1, outcome 2 returns 3, and any other returns 2; 0 is kept for the cases
  // where no ponder search was run.
  if (ponder_outcome == 1) return 1;
  if (ponder_outcome == 2) return 3;
  return 2;
}
