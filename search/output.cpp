/*
 * Turns search results into text for the console, a chess server and a graphical front end.
 * PrintVariation replays a line on the real board to format each move, keeps the text in
 * book_candidates_text, and passes it to SendThinkingOutput once the search has exceeded the noise
 * threshold. The progress printers only read the root list, the move lists and the search state.
 * Everything runs inside the search, so the board must be left as it was found.
 */
#include "search/output.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/context.h"
#include "core/game_state.h"
#include "core/legality.h"
#include "core/makemove.h"
#include "core/notation.h"
#include "core/printer.h"
#include "core/settings.h"
#include "search/format.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/root.h"
#include "search/status.h"

namespace {

void AppendFormat(std::string* text, const char* format, int value) {
  char piece[32];
  std::snprintf(piece, sizeof piece, format, value);
  *text += piece;
}

// Looks at moves 1 to upto - 1. It compares moves rather than positions, so a line also ends when
// a move recurs in a different position.
bool LineHoldsMove(const VariationLine* line, int upto, PackedMove move) {
  for (int i = 1; i < upto; i++)
    if (line->moves[i] == move) return true;
  return false;
}

}  // namespace

void PrintVariation(SearchContext* ctx, int kind, int wtm, int time, int score, VariationLine* line) {
  // Once set, the flag stays set here even if a later call sees fewer nodes.
  output_above_noise = output_above_noise || ctx->nodes > static_cast<uint64_t>(noise_threshold);
  const int display_class = kind == kThinkIterationEnd ? kShowVariationEnd : kShowVariationChange;
  const bool numbers = (display_class_mask & kShowMoveNumbers) != 0;
  std::string text;
  int move_number = game_move_number;
  if (numbers) {
    AppendFormat(&text, " %d.", move_number);
    if (!wtm) text += " ...";
  }
  int side = wtm;
  int made = 0;
  // Formatting comes before ApplyMove because the text depends on the position the move is played
  // from. `made` records the deepest ply applied, for the undo at the end. With move number 12 and
  // Black to move, the text runs " 12. ...", Black's move, then " 13." before White's.
  auto append_move = [&](int ply, PackedMove move) {
    if (numbers && side && ply > 1) AppendFormat(&text, " %d.", move_number);
    text += " ";
    text += FormatMoveText(ctx, move, ply, side);
    ApplyMove(ctx, ply, move, side);
    made = ply;
    if (!side) move_number++;
    side ^= 1;
  };
  for (int i = 1; i <= line->pathl; i++) append_move(i, line->moves[i]);
  if (line->tail_kind == kTailTableHit) {
    // table_move holds plies 0..63: the extension stops before ply 64.
    for (int i = line->pathl + 1; i < kMaxPly; i++) {
      // The window is fully open and its results are dropped; only the move left in table_move[i]
      // matters.
      int alpha = -999999, beta = 999999, threat = 0;
      ProbeTransTable(ctx, i, 0, side, &alpha, &beta, &threat);
      PackedMove move = ctx->table_move[i];
      // A table move may belong to another position or lead round in a circle, so the extension
      // ends at a missing, illegal or repeated move.
      if (move == 0 || !IsMoveLegal(ctx, i, side, move) || LineHoldsMove(line, i, move)) break;
      // The extension is written into the caller's line, and the undo loop below relies on finding
      // these moves there.
      line->moves[i] = move;
      line->pathl = static_cast<uint8_t>(i);
      append_move(i, move);
    }
    text += " <HT>";
  } else if (line->tail_kind == kTailTablebase) {
    text += " <EGTB>";
  }
  // Copied even when nothing is printed, and cut to 511 characters if longer.
  std::snprintf(book_candidates_text, sizeof book_candidates_text, "%s", text.c_str());
  if (output_above_noise) {
    char head[96];
    std::snprintf(head, sizeof head, kind == kThinkNewBest ? "%2i   %s%s   " : "%2i-> %s%s   ",
                  current_iteration, FormatClockColumn(static_cast<unsigned>(time)),
                  FormatScoreColumn(score, wtm));
    std::string out = "               ";
    out += head;
    // The text starts with a space from the first append; it is dropped here and in the call
    // below.
    std::string rest = text.empty() ? std::string() : text.substr(1);
    while (rest.size() > 34) {
      // Breaks at the first space at or after position 34, so a row may run past 34 characters to
      // finish a word. Without such a space the remainder is printed as one row.
      size_t cut = rest.find(' ', 34);
      if (cut == std::string::npos) break;
      out += rest.substr(0, cut);
      out += "\n";
      out += std::string(36, ' ');
      rest = rest.substr(cut + 1);
    }
    out += rest;
    out += "\n";
    PrintForClass(display_class, "%s", out.c_str());
    SendThinkingOutput(kind, wtm, current_iteration, static_cast<unsigned>(last_clock_reading - search_start_time),
                       score, ctx->nodes, 0, ctx->tb_hits, text.empty() ? "" : text.c_str() + 1);
  }
  // Moves are taken back deepest first. After the last append `side` is the next mover, so it is
  // flipped before each retraction to name the side that made that move.
  for (int ply = made; ply >= 1; ply--) {
    side ^= 1;
    RetractMove(ctx, ply, line->moves[ply], side);
  }
}

void PrintPlyProgress(SearchContext* ctx, int /*first_ply*/, int /*indent*/, int last_ply) {
  std::string text;
  char piece[48];
  int left = 0;
  for (int i = 0; i < root_move_count; i++)
    if (!(root_move_list[i].search_flags & kRootHandedOut)) left++;
  std::snprintf(piece, sizeof piece, "%d:%d/%d  ", 1, left, root_move_count);
  text += piece;
  for (int ply = 2; ply <= last_ply && ply < kMaxPly; ply++) {
    int remaining = 0, total = 0;
    // Zeroed entries have been handed out. The total covers only what is generated so far, so it
    // can grow when the staged picker appends its quiet moves.
    for (PackedMove* m = ctx->list_marks[ply]; m < ctx->list_marks[ply + 1]; m++, total++)
      if (*m) remaining++;
    std::snprintf(piece, sizeof piece, "%d:%d/%d  ", ply, remaining, total);
    text += piece;
    if (ply % 8 == 0) text += "\n";
  }
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

void PrintRootProgressLine(SearchContext* ctx, int elapsed) {
  // A question mark after the count marks a ponder search, an asterisk any other.
  std::printf(ponder_search_active ? "               %2i   %s%7s?  " : "               %2i   %s%7s*  ", current_iteration,
              FormatClockColumn(static_cast<unsigned>(elapsed)), ctx->root_count_text);
  if (display_class_mask & kShowMoveNumbers) {
    std::printf("%d. ", game_move_number);
    if (!search_root_side) std::printf("... ");
  }
  // The carriage return lets the next line overwrite this one, and the trailing spaces cover the
  // remains of a longer move. With no newline, the flush is needed to make it show.
  std::printf("%s      \r", ctx->searching_move_san);
  std::fflush(stdout);
}

void SendThinkingOutput(int kind, int wtm, int depth, unsigned time, int score, uint64_t nodes, int extra, int hits,
                        const char* text) {
  // Time is in hundredths of a second: 500000 nodes in 250 give 200000 per second, shown as 200K.
  // At time 0 the node count itself is used, which avoids a division by zero.
  uint64_t nps = time ? nodes * 100 / time : nodes;
  char nps_text[32];
  if (nps < 1000000)
    std::snprintf(nps_text, sizeof nps_text, "%dK", static_cast<int>(nps / 1000));
  else
    std::snprintf(nps_text, sizeof nps_text, "%.2fM", nps * 0.000001);
  // The short search for a ponder move stays silent on both the server and the front end.
  if (finding_ponder_move) return;
  char prefix[96];
  if (ics_channel && ics_channel_title[0])
    std::snprintf(prefix, sizeof prefix, "tell %d (%s) ", ics_channel, ics_channel_title);
  else if (ics_channel)
    std::snprintf(prefix, sizeof prefix, "tell %d", ics_channel);
  else
    std::snprintf(prefix, sizeof prefix, "%s", (kibitz_level & 16) ? "whisper" : "kibitz");
  const char* star = ics_mode ? "*" : "";
  // The low four bits are the level and bit 16 selects whispering: 19 means whisper at level 3.
  const int level = kibitz_level & 15;
  const bool many_nodes = nodes > 5000;
  switch (kind) {
    case kThinkMate:
      if (level >= 2) {
        // For this kind the score is a number of moves, so its sign tells mating from being mated,
        // and 0 prints nothing.
        if (score > 0) std::printf("%s%s mate in %d moves.\n\n", star, prefix, score);
        if (score < 0) std::printf("%s%s mated in %d moves.\n\n", star, prefix, -score);
      }
      break;
    case kThinkSummary:
      if (level >= 2) {
        std::printf("%s%s ply=%d; eval=%s; nps=%s; time=%s; cpu=%d%%; egtb=%d\n", star, prefix, depth,
                    FormatScoreCompact(score, wtm), nps_text, FormatClockCompact(time), extra, hits);
        if (level >= 3) std::printf("%s%s %s\n", star, prefix, text);
      }
      break;
    case kThinkText:
      if (level >= 3 && many_nodes) std::printf("%s%s %s\n", star, prefix, text);
      break;
    case kThinkBook:
      if (level >= 4) std::printf("%s%s %s\n", star, prefix, text);
      break;
    case kThinkIterationEnd:
      if (level >= 5 && many_nodes) {
        std::printf("%s%s d%d-> %s/s %s %s %s ", star, prefix, depth, nps_text, FormatClockCompact(time),
                    FormatScoreCompact(score, wtm), text);
        if (hits) std::printf("egtb=%d", hits);
        std::printf("\n");
      }
      break;
    case kThinkNewBest:
      if (level >= 6 && many_nodes) {
        // A non-zero extra marks a re-search after a fail high; the arrow in front of the score
        // then depends on the side.
        if (extra == 0)
          std::printf("%s%s d%d+ %s/s %s %s %s\n", star, prefix, depth, nps_text, FormatClockCompact(time),
                      FormatScoreCompact(score, wtm), text);
        else
          std::printf(wtm ? "%s%s d%d+ %s/s %s >(%s) %s <re-searching>\n" : "%s%s d%d+ %s/s %s <(%s) %s <re-searching>\n",
                      star, prefix, depth, nps_text, FormatClockCompact(time), FormatScoreCompact(score, wtm), text);
      }
      break;
    default:
      break;
  }
  // This line ignores the kibitz level and the node minimum. Mate announcements are left out
  // because their score is a move count.
  if (show_thinking && kind > kThinkMate) {
    // Book text loses its first 10 characters; the length test keeps the pointer inside the
    // string.
    const char* shown = std::strstr(text, "book") && std::strlen(text) >= 10 ? text + 10 : text;
    std::printf("\t%2d  %5d %7d %6" PRIu64 " %s\n", depth, wtm ? score : -score, static_cast<int>(time), nodes, shown);
  }
  std::fflush(stdout);
}
