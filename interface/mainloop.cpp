#include "interface/mainloop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/learn.h"
#include "book/poslearn.h"
#include "core/attacks.h"
#include "core/clock.h"
#include "core/consistency.h"
#include "core/diagram.h"
#include "core/draw.h"
#include "core/legality.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/notation.h"
#include "core/printer.h"
#include "interface/cmd_protocol.h"
#include "interface/cmd_settings.h"
#include "interface/commands.h"
#include "interface/display.h"
#include "interface/game.h"
#include "interface/input.h"
#include "interface/interrupt.h"
#include "interface/pgn.h"
#include "interface/speech.h"
#include "search/format.h"
#include "search/iterate.h"
#include "search/output.h"
#include "search/ponder.h"
#include "search/root.h"
#include "search/status.h"
#include "search/timecontrol.h"

GamePosition game_position_copy;
int game_has_moves = 0;
int opponent_turn_start = 0;
int opponent_move_time = 0;
int last_move_score = 0;
char bk_reply_text[16] = "";

const char* SideName(int side) { return side ? "White" : "Black"; }

void KeepGamePosition(const SearchContext* ctx) {
  game_position_copy = {ctx->current_board, ctx->ply_state[0], wtm};
}

namespace {

// Pondering results of ThinkOnOpponentTime.
constexpr int kNoPondering = 0;
constexpr int kPonderHitFinished = 1;
constexpr int kPonderEnded = 2;
constexpr int kPonderLineWaiting = 3;

constexpr int kMatedScore = -32767;
constexpr int kMatesNowScore = 32766;

// A claim line between the highlight and the normal colour.
void PrintClaim(const char* text) {
  SetHighlightTextColour();
  PrintForClass(kShowGeneral, "%s\n", text);
  SetNormalTextColour();
}

// Draw claims the game position allows: 1 threefold repetition, 2 fifty moves,
// 4 insufficient material.
int FindDrawClaims(SearchContext* ctx) {
  int claims = 0;
  if (ClassifyDrawClaim(ctx) == 1) claims |= 1;
  if (ClassifyDrawClaim(ctx) == 2) claims |= 2;
  if (ClassifyMaterialDraw(&ctx->current_board, last_move_score, side_draw_score[wtm]) == 2) claims |= 4;
  return claims;
}

// Prints the claims; `after_my_move` chooses the engine's texts.
void PrintDrawClaims(int claims, bool after_my_move) {
  if (claims & 1) {
    PrintClaim(after_my_move ? "I claim a draw by 3-fold repetition after my move."
                             : "I claim a draw by 3-fold repetition.");
    if (xboard_mode) PrintForClass(kShowAlways, "%s", kResultRepetition);
  }
  if (claims & 2) {
    PrintClaim(after_my_move ? "I claim a draw by the 50 move rule after my move."
                             : "I claim a draw by the 50 move rule.");
    if (xboard_mode) PrintForClass(kShowAlways, "%s", kResultFiftyMoves);
  }
  if (claims & 4) {
    PrintClaim(after_my_move ? "I claim a draw due to insufficient material after my move."
                             : "I claim a draw due to insufficient material.");
    if (xboard_mode) PrintForClass(kShowAlways, "%s", kResultMaterial);
  }
}

// The score a repetition or fifty-move claim gives the turn, else `score`.
int ScoreWithClaims(int claims, int score) { return (claims & 3) ? side_draw_score[wtm] : score; }

// Reads one line of the opponent's turn into input_line; the end of standard input
// runs "end".
void ReadTurnLine(SearchContext* ctx) {
  if (!xboard_mode && !ics_mode) {
    std::printf("%s(%d): ", SideName(wtm), game_move_number);
    std::fflush(stdout);
  }
  bool from_stdin = command_input == stdin;
  // Lines that had to wait for the end of the engine's search come first.
  int got = TakeDeferredLine(input_line) ? 1 : ReadInputLine(1, input_line);
  if (log_stream != nullptr) {
    std::fprintf(log_stream, "%s(%d): %s\n", SideName(wtm), game_move_number, input_line);
    std::fflush(log_stream);
  }
  if (got < 0 && from_stdin) {
    std::snprintf(input_line, sizeof input_line, "end");
    ExecuteCommand(ctx);
    std::exit(0);  // "end" does not return; this only guards a table without it
  }
}

// Obtains the opponent's action: answers a move, or 0 when the interpreter asked the
// engine to think now. `score` receives a ponder result's score, `pondered` the move a
// ponder search that ended by itself was made on.
PackedMove ObtainOpponentMove(SearchContext* ctx, int* pondering, int* score, PackedMove* pondered) {
  for (;;) {
    if (*pondering != kPonderEnded) *pondering = kNoPondering;
    // A ping that came after a line kept for the end of the search is answered once
    // that line has run.
    if (!HasDeferredLines()) SendPendingPongs();
    KeepGamePosition(ctx);
    if (*pondering != kPonderEnded && !(game_move_number == 1 && wtm)) {
      *pondering = ThinkOnOpponentTime(wtm);
      *pondered = ponder_move;
    }
    if (*pondering == kPonderHitFinished) {
      *score = root_search_value;
      return ponder_move;
    }
    if (*pondering == kPonderEnded) *score = ponder_search_score;
    if (*pondering != kPonderLineWaiting) ReadTurnLine(ctx);
    opponent_move_time = GetClockTime(1);
    int result = ExecuteCommand(ctx);
    if (result == kNotACommand) {
      SplitIntoWords(input_line, command_words, " \t;");
      PackedMove move = ParseSanMove(ctx, command_words[0], 0, wtm, 0, 0);
      if (move) return move;
      continue;
    }
    ponder_outcome = 0;
    if (result == kAbortSearch) *pondering = kNoPondering;
    if (result == kThinkNow) return 0;
  }
}

void PlayOpponentMove(SearchContext* ctx, PackedMove move, int* score) {
  RecordAndApplyMove(ctx, move);
  game_has_moves = 1;
  recent_opponent_move = move;
  int claims = FindDrawClaims(ctx);
  PrintDrawClaims(claims, false);
  *score = ScoreWithClaims(claims, *score);
  wtm = !wtm;
  if (wtm) game_move_number++;
  int used = opponent_move_time - opponent_turn_start;
  if (!force_mode) PrintForClass(kShowMoveTimes, "              time used: %s\n", FormatClockColumn(used));
  ChargeClockTime(used, 1);
}

void AnnounceGameEnd(int score) {
  game_is_over = 1;
  if (score == kMatedScore) {
    PrintForClass(kShowAlways, "%s", wtm ? kResultBlackMates : kResultWhiteMates);
    SetPgnResult(wtm ? "0-1" : "1-0");
    if (speech_enabled) PlaySpeechForText(" Checkmate");
  } else if (xboard_mode) {
    PrintForClass(kShowAlways, "%s", kResultStalemate);
  } else {
    SetHighlightTextColour();
    PrintForClass(kShowGeneral, "stalemate\n");
    if (speech_enabled) PlaySpeechForText(" Stalemate");
    SetNormalTextColour();
  }
}

void PrintEngineMove(const char* text) {
  if (xboard_mode) {
    if (log_stream != nullptr) {
      std::fprintf(log_stream, "%s(%d): %s\n", SideName(wtm), game_move_number, text);
      std::fflush(log_stream);
    }
    std::printf("move %s\n", text);
    std::fflush(stdout);
    if (speech_enabled) PlaySpeechForText(text);
  } else if (ics_mode) {
    PrintForClass(kShowGeneral, "*%s\n", text);
  } else {
    PrintForClass(kShowGeneral, "\n");
    SetHighlightTextColour();
    if (!wtm && alarm_character) {
      std::putchar(alarm_character);
      std::fflush(stdout);
    }
    if (speech_enabled) PlaySpeechForText(text);
    PrintForClass(kShowGeneral, "%s(%d): %s ", SideName(wtm), game_move_number, text);
    SetNormalTextColour();
    PrintForClass(kShowGeneral, "\n");
  }
}

// Keeps the line's second move as the move to ponder on when it is legal for the
// opponent, and shifts the line two moves to the front.
void KeepPonderMove(SearchContext* ctx) {
  if (saved_line.pathl > 1 && IsMoveLegal(ctx, 0, !wtm, saved_line.moves[2])) {
    ponder_move = saved_line.moves[2];
    for (int p = 1; p + 2 < 65; p++) saved_line.moves[p] = saved_line.moves[p + 2];
    int length = saved_line.pathl - 2;
    saved_line.pathl = length > 0 ? length : 0;
    int depth = saved_line.found_depth - 2;
    if (depth > saved_line.pathl) depth = saved_line.pathl;
    saved_line.found_depth = saved_line.pathl == 0 || depth < 0 ? 0 : depth;
  } else {
    saved_line.pathl = 0;
    saved_line.found_depth = 0;
    ponder_move = 0;
  }
}

// The draw claims that the engine's move brings, tested on the scratch ply.
int FindDrawClaimsAfterMyMove(SearchContext* ctx, PackedMove move) {
  ctx->ply_state[kScratchPly] = ctx->ply_state[0];
  ApplyMove(ctx, kScratchPly, move, wtm);
  bool pushed = ctx->seen_keys_top + 1 < kSeenKeysSize;
  if (pushed) ctx->seen_keys[++ctx->seen_keys_top] = ctx->current_board.hash_key;
  int claims = FindDrawClaims(ctx);
  // The fifty-move count after the move is the scratch ply's child, not the game's.
  if (ctx->ply_state[kScratchPly + 1].reversible_plies > 99) claims = (claims & 4) | 2;
  if (pushed) ctx->seen_keys_top--;
  RetractMove(ctx, kScratchPly, move, wtm);
  return claims;
}

// A forced mate found by the search, for either side, is announced before the move.
void AnnounceMateDistance(int score) {
  if (score > kMateThreshold && score < kMatesNowScore) {
    int moves = (32768 - score) / 2;
    PrintForClass(kShowGeneral, "\nmate in %d moves.\n\n", moves);
    SendThinkingOutput(kThinkMate, wtm, 0, 0, moves, 0, 0, 0, "");
  } else if (score < -kMateThreshold && score > kMatedScore) {
    int moves = (score + 32768) / 2;
    PrintForClass(kShowGeneral, "\nmated in %d moves.\n\n", moves);
    SendThinkingOutput(kThinkMate, wtm, 0, 0, -moves, 0, 0, 0, "");
  }
}

// The engine's move: printed with the draw it claims, the result when it mates, its time
// charged, recorded and played; the move to ponder on is kept.
void PrintAndPlayEngineMove(SearchContext* ctx, PackedMove move, int claims, int score) {
  char text[32];
  std::snprintf(text, sizeof text, "%s", FormatMoveText(ctx, move, 0, wtm));
  PrintEngineMove(text);
  // The claim follows the move: a front end takes a result line before the move
  // as the end of the game, and the move would be lost.
  PrintDrawClaims(claims, true);
  if (score == kMatesNowScore) {
    PrintForClass(kShowAlways, "%s", wtm ? kResultWhiteMates : kResultBlackMates);
    SetPgnResult(wtm ? "1-0" : "0-1");
    game_is_over = 1;  // the mated side has no move to ponder on
  }
  int used = search_end_time - move_start_time;
  PrintForClass(kShowMoveTimes, "              time used: %s\n", FormatClockColumn(used));
  ChargeClockTime(used, 0);
  WriteRecordSlot(CurrentRecordSlot(), text);
  StorePositionLesson(ctx, wtm, last_move_score, score);
  last_move_score = score;
  ApplyRootMove(ctx, move, wtm);
  game_has_moves = 1;
  if (log_stream != nullptr && move_time_target > 300) PrintBoardDiagram(log_stream, ctx->current_board);
  KeepPonderMove(ctx);
}

// After the engine's turn: the other side to move, the book tail, the position check,
// the summary for the server, learning, the history aged, and the clock shown in a
// tournament.
void FinishEngineTurn(SearchContext* ctx, int score) {
  wtm = !wtm;
  if (last_move_from_book) {
    moves_since_book = 0;
    predicted++;
    if (ponder_move)
      std::snprintf(bk_reply_text, sizeof bk_reply_text, "%s", FormatMoveText(ctx, ponder_move, 0, wtm));
  } else {
    moves_since_book++;
  }
  if (wtm) game_move_number++;
  CheckPositionConsistency(ctx, 0, 0, "Main(2)");
  if (kibitz_level) {
    if (best_move_depth)
      SendThinkingOutput(kThinkSummary, engine_side, best_move_depth, last_clock_reading - search_start_time,
                         score, ctx->nodes, cpu_usage_percent, ctx->tb_hits, book_candidates_text);
    else
      SendThinkingOutput(kThinkBook, engine_side, 0, 0, 0, 0, 0, 0, book_candidates_text);
  }
  if (moves_since_book)
    LearnBook(ctx, wtm, previous_search_score, saved_line.found_depth + 2, 0, kLearnFromSearch);
  if (score > 32568 || score < -32568) {
    int value = engine_side ? 300 : -300;
    LearnBook(ctx, wtm, score < 0 ? -value : value, 0, 1, kLearnFromResult);
  }
  for (int i = 0; i < 4096; i++) {
    ctx->white_history[i] >>= 8;
    ctx->black_history[i] >>= 8;
  }
  if (tournament_mode) {
    std::snprintf(input_line, sizeof input_line, "clock");
    ExecuteCommand(ctx);
    PrintForClass(kShowGeneral, "if clocks are wrong, use 'clock' command to adjust them\n");
  }
}

void PlayEngineMove(SearchContext* ctx, int pondering, int score, PackedMove pondered) {
  engine_side = wtm;
  // The ponder result answers the move it was searched on, even when "ponder" named
  // another move since.
  bool ended_on_this_move =
      pondering == kPonderEnded && recent_opponent_move == ponder_move && recent_opponent_move == pondered;
  bool was_predicted = pondering == kPonderHitFinished || ended_on_this_move;
  // A ponder search that took its move from the book is counted by the book tail
  // (FinishEngineTurn).
  if (ended_on_this_move && !last_move_from_book) predicted++;
  ponder_move = 0;
  searching_own_move = 1;
  if (!was_predicted) {
    saved_line.pathl = 0;
    saved_line.found_depth = 0;
    std::snprintf(book_candidates_text, sizeof book_candidates_text, "n/a");
    KeepGamePosition(ctx);
    ctx->ply_state[1] = ctx->ply_state[0];
    score = RunDeepeningLoop(wtm, 1, 0);
  }
  if (own_search_aborted) {
    // A line that ends the game or the engine's turn ("new", "force") arrived: the
    // front end expects no move, and the line runs next.
    own_search_aborted = 0;
    searching_own_move = 0;
    return;
  }
  AnswerDrawOffer(score);
  if (ctx->ply_lines[0].pathl == 0 && root_move_count > 0) {
    // The search was stopped before it adopted any root move ("?", a node limit of
    // 1): the first root move is played, never a false mate or stalemate.
    ctx->ply_lines[0].moves[1] = root_move_list[0].candidate_move;
    ctx->ply_lines[0].pathl = 1;
    ctx->ply_lines[0].found_depth = 0;
    score = 0;
  }
  saved_line = ctx->ply_lines[0];
  previous_search_score = score;
  if (score > kMateThreshold || score < -kMateThreshold) mate_score_seen = score;
  searching_own_move = 0;

  if (saved_line.pathl == 0) {
    AnnounceGameEnd(score);
  } else {
    PackedMove move = saved_line.moves[1];
    AnnounceMateDistance(score);
    int claims = FindDrawClaimsAfterMyMove(ctx, move);
    score = ScoreWithClaims(claims, score);
    DecideDrawOfferOrResign(ctx, score);
    if (game_is_over) {  // the engine resigned: its move is not played
      saved_line.pathl = 0;
      saved_line.found_depth = 0;
      return;
    }
    PrintAndPlayEngineMove(ctx, move, claims, score);
  }

  FinishEngineTurn(ctx, score);
}

void RunTurn(SearchContext* ctx) {
  if (new_game_pending) BeginNextGame(0);
  opponent_turn_start = GetClockTime(1);
  ponder_outcome = 0;
  int pondering = kNoPondering;
  int score = 0;
  if (xboard_mode && !protover_2) {
    protover_2 = 1;
    PrintForClass(kShowGeneral, "feature done=1\n");
  }
  PackedMove pondered = 0;
  PackedMove move = ObtainOpponentMove(ctx, &pondering, &score, &pondered);
  if (move) {
    PlayOpponentMove(ctx, move, &score);
  } else {
    ctx->ply_state[1] = ctx->ply_state[0];
    pondering = kNoPondering;
  }
  CheckPositionConsistency(ctx, 0, move, "Main(1)");
  // After a resignation or the end of the game the engine plays no more moves.
  if (force_mode || game_is_over) return;
  PlayEngineMove(ctx, pondering, score, pondered);
}

}  // namespace

void RunMainLoop(SearchContext* ctx) {
  for (;;) RunTurn(ctx);
}
