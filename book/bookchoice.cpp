/*
 * Chooses a move from the opening book for the position on the board. ChooseBookMove collects the
 * root moves that have book records, marks bad and promising ones, gives them sort values and
 * orders them, then narrows the list to the first k. From there it searches those moves, searches
 * the others instead, or picks one at random in proportion to its value. The answer is left in
 * ply_lines[1], and a return of 0 means that no book move was chosen. The searches overwrite the
 * global root move list, and every trial move on the board is retracted before its helper returns.
 */
#include "book/bookchoice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "book/bookfile.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/draw.h"
#include "core/game_state.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/notation.h"
#include "core/printer.h"
#include "core/random.h"
#include "core/settings.h"
#include "search/eval/evaluate.h"
#include "search/format.h"
#include "search/iterate.h"
#include "search/root.h"
#include "search/status.h"

int book_mark_accept = -4;
int book_mark_reject = 3;
int book_pick_random = 1;
int book_trigger_count = 20;
int book_width = 5;
// The four weights scale the parts of the sort value in ComputeSortValues, each of which is a
// fraction times 1000.
float book_freq_weight = 1.0f;
float book_eval_weight = 0.5f;
float book_learn_weight = 1.0f;
float book_cap_weight = 0.7f;
int show_book_statistics = 0;

namespace {

constexpr int kRepeated = -1;       // a root move repeats a position: no book move at all
constexpr int kUnbounded = 999999;  // start of the ranges, and the evaluation's open window
constexpr int kMarked = kMarkBlunder | kMarkMistake;
constexpr int kGoodMarks = kMarkGood | kMarkBrilliant;

// One root move found in the books. The status is the top byte of its record, marks and result
// bits together, and played can be 0 for a move only the starter book has.
struct BookCandidate {
  PackedMove move = 0;
  int status = 0;
  int played = 0;
  int learn_cp = 0;
  int cap_score = kNoCapValue;
  int eval_score = 0;
  int starter_weight = 0;
  float sort_value = 0.0f;
};

// An empty range has low 999999 and high -999999, so a test of low < high fails for no values as
// well as for equal ones.
struct ValueRange {
  int low = kUnbounded, high = -kUnbounded;
  void Add(int value) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
};

int WinBit(int wtm) { return wtm ? kResultWhiteWon : kResultBlackWon; }
int CountBits(uint32_t flags_and_count) { return static_cast<int>(flags_and_count & kBookCountMask); }
int StatusBits(uint32_t flags_and_count) { return static_cast<int>(flags_and_count >> 24); }

// Centipawns for the side to move from a learned value in pawns from White's view.
int LearnedCentipawns(float learned, int wtm) {
  // Limited before the conversion, since converting a float beyond the range of int is undefined.
  // A learned value of 0.5 gives 50 for White and -50 for Black.
  const float centipawns = std::clamp(learned * 100.0f, -1.0e6f, 1.0e6f);
  const int cp = static_cast<int>(centipawns);
  return wtm ? cp : -cp;
}

// A CAP score as the choice weighs it: kept within a million centipawns (a book may
// hold any 32-bit value), so the differences of two scores fit an int.
int CapCentipawns(int32_t cap_value) {
  return cap_value == kNoCapValue ? kNoCapValue : std::clamp(cap_value, -1000000, 1000000);
}

// The lower limit of 1 avoids a division by zero when no candidate was ever played. The division
// truncates: 3 of 40 gives 7.
int Percentage(int played, int total_played) { return played * 100 / std::max(total_played, 1); }

// Makes each root move at ply 1 and looks its key up in `cluster`; answers the
// index found per root move (-1 none), or kRepeated when a root move repeats a position.
int FindRootMovesIn(SearchContext* ctx, int wtm, const BookCluster& cluster, std::vector<int>* found) {
  found->assign(root_move_count, -1);
  const uint64_t parent = ctx->current_board.hash_key;
  for (int i = 0; i < root_move_count; i++) {
    const PackedMove move = root_move_list[i].candidate_move;
    ApplyMove(ctx, 1, move, wtm);
    const bool repeated = IsRepeatedForBook(ctx, 2);
    const uint64_t key = FormBookKey(parent, ctx->current_board.hash_key, wtm);
    // Taken back before the repetition is acted on, so the early return also leaves the board
    // unchanged.
    RetractMove(ctx, 1, move, wtm);
    if (repeated) return kRepeated;
    (*found)[i] = FindBookRecord(cluster, key);
  }
  return 0;
}

// The evaluation after `move` without the material balance, for the side that made it.
int ScoreBookMove(SearchContext* ctx, PackedMove move, int wtm) {
  ApplyMove(ctx, 1, move, wtm);
  ctx->move_at_ply[1] = move;
  // Read after the move, so a captured piece is in both the score and the balance and cancels out.
  // What remains is the positional part, which keeps captures from looking better merely for the
  // material.
  const int material = wtm ? ctx->current_board.material_evaluation : -ctx->current_board.material_evaluation;
  const int score = ScorePosition(ctx, 2, wtm, -kUnbounded, kUnbounded) - material;
  RetractMove(ctx, 1, move, wtm);
  return score;
}

// Collects the root moves found in the books. Answers false when the book has nothing
// to say (no main book, no records, a repetition, no candidate). The root list is built
// only when a book has records for the position.
bool CollectBookCandidates(SearchContext* ctx, int wtm, int root_list_ready,
                           std::vector<BookCandidate>* candidates, int* total_played) {
  if (book_bin_file == nullptr) return false;
  // The slot comes from the position before the move, so one read brings the records for all its
  // moves. This relies on the keys from FormBookKey falling in the same slot as the parent's key.
  const int slot = BookSlotOfKey(ctx->current_board.hash_key);
  BookCluster main, starter;
  ReadBookCluster(book_bin_file, slot, &main);
  const bool has_starter =
      active_starter_book != nullptr && ReadBookCluster(active_starter_book, slot, &starter);
  if (main.records.empty() && starter.records.empty()) return false;
  if (!root_list_ready) RankRootMoves(wtm);
  BookCluster starter_matches;
  std::vector<int> found;
  if (has_starter) {
    if (FindRootMovesIn(ctx, wtm, starter, &found) == kRepeated) return false;
    for (int index : found)
      if (index >= 0) starter_matches.records.push_back(starter.records[index]);
  }
  // A starter book record that matches no root move does not count as a find.
  if (main.records.empty() && starter_matches.records.empty()) return false;
  // Starter moves the main book lacks join it without a count.
  std::vector<BookRecord> added;
  for (const BookRecord& match : starter_matches.records) {
    // A move in both books keeps the main book's record, so it appears once and with its real
    // count.
    if (FindBookRecord(main, match.book_key) >= 0) continue;
    added.push_back(match);
    // In a starter book these bits hold a play weight, which must not be taken for a number of
    // games. The weight is read separately below.
    added.back().flags_and_count &= ~kBookCountMask;
  }
  main.records.insert(main.records.end(), added.begin(), added.end());
  // Looked up again because the indexes must refer to the main list with the starter moves added.
  if (FindRootMovesIn(ctx, wtm, main, &found) == kRepeated) return false;
  *total_played = 0;
  for (int i = 0; i < root_move_count; i++) {
    if (found[i] < 0) continue;
    const BookRecord& record = main.records[found[i]];
    BookCandidate c;
    c.move = root_move_list[i].candidate_move;
    c.status = StatusBits(record.flags_and_count);
    // While a ponder move is sought, each count is one higher, so a move known only from the
    // starter book counts 1 instead of 0.
    c.played = CountBits(record.flags_and_count) + (finding_ponder_move ? 1 : 0);
    c.learn_cp = LearnedCentipawns(record.learned_value, wtm);
    c.cap_score = CapCentipawns(record.cap_value);
    c.eval_score = ScoreBookMove(ctx, c.move, wtm);
    const int starter_index = FindBookRecord(starter_matches, record.book_key);
    if (starter_index >= 0) {
      // Marks from both books are combined, so a "?" in either one sticks.
      c.status |= StatusBits(starter_matches.records[starter_index].flags_and_count);
      c.starter_weight = CountBits(starter_matches.records[starter_index].flags_and_count);
    }
    *total_played += c.played;
    candidates->push_back(c);
  }
  return !candidates->empty();
}

// Marks the candidates not to be played "?" and the promising ones "!"; answers the
// most played count among the candidates not marked "?" before.
int ScreenBookCandidates(std::vector<BookCandidate>* candidates, int wtm) {
  int most_played = -kUnbounded;
  for (const BookCandidate& c : *candidates)
    if (!(c.status & kMarkMistake)) most_played = std::max(most_played, c.played);
  // With 250 as the highest count the floor is 25, and a move played 24 times is under it. Below
  // 10 the floor is 0. If every candidate already has "?", the floor is far below zero and this
  // test drops nothing.
  const int floor = most_played / 10;
  for (BookCandidate& c : *candidates) {
    // A starter weight or a good mark from the books shields a move from the next three tests, but
    // a CAP score of -100 or less can still mark it.
    const bool keep = c.starter_weight || (c.status & kGoodMarks);
    if (c.learn_cp <= -80 && !keep) c.status |= kMarkMistake;
    // A move with no recorded win for the side to move is marked, however often it was played.
    if (!(c.status & WinBit(wtm)) && !keep) c.status |= kMarkMistake;
    if (c.played < floor && book_pick_random && c.cap_score == kNoCapValue && !keep) c.status |= kMarkMistake;
    // The good marks come after the tests above, so a move just marked "?" does not gain "!" from
    // its learned value or CAP score.
    if (c.learn_cp >= 100 && !(c.status & kMarked)) c.status |= kMarkGood;
    if (c.cap_score >= 150 && !(c.status & kMarked)) c.status |= kMarkGood;
    if (c.cap_score <= -100 && c.cap_score != kNoCapValue && !(c.status & kMarked)) c.status |= kMarkMistake;
    if (c.starter_weight) c.status |= kMarkGood;
  }
  return most_played;
}

// The weighted sort values, ranges taken over the candidates not marked "?".
void ComputeSortValues(std::vector<BookCandidate>* candidates, int most_played) {
  ValueRange learned, cap, eval;
  for (const BookCandidate& c : *candidates) {
    if (c.status & kMarkMistake) continue;
    learned.Add(c.learn_cp);
    if (c.cap_score != kNoCapValue) cap.Add(c.cap_score);
    eval.Add(c.eval_score);
  }
  // When all CAP scores are negative the range is stretched up to 0, so the best of them does not
  // get the full share. With -60 and -20 the better one gets 40/60 of 700, about 467.
  if (cap.high < 0) cap.high = 0;
  const float divisor = static_cast<float>(most_played + 1);
  bool any_good = false;
  for (BookCandidate& c : *candidates) {
    // With a highest count of 99, a move played 50 times gets 50/100 of 1000, plus 1. The 1 keeps
    // a move without games above zero.
    float value = static_cast<float>(c.played) / divisor * book_freq_weight * 1000.0f + 1.0f;
    // Places the learned value in its range: between -20 and 30, a value of 5 gives 25/50 of 1000,
    // or 500. With equal values there is no range to divide by and the term is left out.
    if (learned.low < learned.high)
      value += static_cast<float>(c.learn_cp - learned.low) / static_cast<float>(learned.high - learned.low) *
               book_learn_weight * 1000.0f;
    if (c.cap_score != kNoCapValue)
      value += static_cast<float>(c.cap_score - cap.low) /
               static_cast<float>(std::max(cap.high - cap.low, 50)) * book_cap_weight * 1000.0f;
    // The range counts as at least 50 wide, so small differences stay small: scores of 10 and 20
    // are only 10/50 of 500, or 100, apart.
    if (eval.low < eval.high)
      value += static_cast<float>(c.eval_score - eval.low) /
               static_cast<float>(std::max(eval.high - eval.low, 50)) * book_eval_weight * 1000.0f;
    c.sort_value = value;
    any_good = any_good || (c.status & kGoodMarks);
  }
  if (!any_good) return;
  for (BookCandidate& c : *candidates) {
    // A good move without a bad mark gets 12000 in all, a plain one 4000. At the default weights
    // the other terms of an unmarked move stay below 3201, so the good ones always come before the
    // plain ones.
    if (c.status & kGoodMarks) c.sort_value += 8000.0f;
    if (!(c.status & kMarked)) c.sort_value += 4000.0f;
  }
}

// Starter weight first, then sort value, both descending; equal pairs keep their order.
void OrderBookCandidates(std::vector<BookCandidate>* candidates) {
  // Swaps neighbours until a pass changes nothing. The comparisons are strict, so equal entries
  // are never exchanged and the passes come to an end.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t i = 0; i + 1 < candidates->size(); i++) {
      BookCandidate& a = (*candidates)[i];
      BookCandidate& b = (*candidates)[i + 1];
      if (a.starter_weight < b.starter_weight ||
          (a.starter_weight == b.starter_weight && a.sort_value < b.sort_value)) {
        std::swap(a, b);
        swapped = true;
      }
    }
  }
}

// The mark of the lowest status mark bit: "??", "?", "=", "!", "!!", or nothing.
const char* MarkText(int status) {
  static constexpr const char* kMarks[] = {"??", "?", "=", "!", "!!"};
  for (int bit = 0; bit < 5; bit++)
    if (status & (1 << bit)) return kMarks[bit];
  return "";
}

std::string FormatTableLead(SearchContext* ctx, const BookCandidate& c, int wtm, int total_played) {
  char text[64];
  std::snprintf(text, sizeof text, "%6s%-2s   %6d  %3d", FormatMoveText(ctx, c.move, 1, wtm),
                MarkText(c.status), c.played, Percentage(c.played, total_played));
  return std::string(text) + FormatScoreColumn(c.eval_score, wtm);
}

void PrintScreeningTable(SearchContext* ctx, const std::vector<BookCandidate>& candidates, int wtm,
                         int total_played) {
  PrintForClass(kShowGeneral, "  after screening, the following moves can be played\n");
  PrintForClass(kShowGeneral, "  move     played    %%  score    learn     CAP     sortv   P%%  P\n");
  for (const BookCandidate& c : candidates) {
    // A rejected bit outweighs an accepted one. The Y or N is only shown: ChooseBookMove does its
    // own filtering and does not read it.
    const bool unrejected = !(c.status & book_mark_reject);
    const bool yes =
        ((c.status & book_mark_accept) && unrejected) ||
        (unrejected && (c.starter_weight || (c.status & kGoodMarks) || (c.status & WinBit(wtm))));
    PrintForClass(kShowGeneral, "%s%9.2f%9.2f %9.1f %3d  %s\n",
                  FormatTableLead(ctx, c, wtm, total_played).c_str(), c.learn_cp * 0.01, c.cap_score * 0.01,
                  c.sort_value, c.starter_weight, yes ? "Y" : "N");
  }
}

void PrintConsideredTable(SearchContext* ctx, const std::vector<BookCandidate>& candidates, int k, int wtm,
                          int total_played) {
  PrintForClass(kShowGeneral, "  move     played    %%  score     sortv  P%%  P\n");
  for (int i = 0; i < k; i++) {
    const BookCandidate& c = candidates[i];
    // Stricter than in the table above: a starter weight or a good mark no longer gives a Y by
    // itself, only an accepted bit or a win for the mover does.
    const bool unrejected = !(c.status & book_mark_reject);
    const bool yes =
        ((c.status & book_mark_accept) && unrejected) || (unrejected && (c.status & WinBit(wtm)));
    PrintForClass(kShowGeneral, "%s %9.1f %3d  %s\n", FormatTableLead(ctx, c, wtm, total_played).c_str(),
                  c.sort_value, c.starter_weight, yes ? "Y" : "N");
  }
}

std::string JoinMoveTexts(SearchContext* ctx, const std::vector<BookCandidate>& candidates, size_t count,
                          int wtm) {
  std::string text;
  for (size_t i = 0; i < count && i < candidates.size(); i++) {
    if (i) text += ", ";
    text += FormatMoveText(ctx, candidates[i].move, 1, wtm);
  }
  return text;
}

void SetBookCandidatesText(SearchContext* ctx, const std::vector<BookCandidate>& candidates, int wtm,
                           int total_played) {
  // Cleared first, so a position without candidates does not keep showing the moves of an earlier
  // one.
  book_candidates_text[0] = '\0';
  if (candidates.empty()) return;
  std::string text = "book moves (";
  for (size_t i = 0; i < candidates.size(); i++) {
    char entry[48];
    std::snprintf(entry, sizeof entry, "%s%s %d%%", i ? ", " : "",
                  FormatMoveText(ctx, candidates[i].move, 1, wtm),
                  Percentage(candidates[i].played, total_played));
    text += entry;
  }
  text += ")\n";
  // Longer text is cut to the size of the buffer and still terminated.
  std::snprintf(book_candidates_text, sizeof book_candidates_text, "%s", text.c_str());
}

// Keeps the candidates of the first accept-mask rule that finds any; answers true for
// a forced pick (by a "!!" or "!" rule).
bool PickByAcceptMask(std::vector<BookCandidate>* candidates) {
  struct Rule {
    int mask_bit;
    int status_bits;
  };
  const Rule rules[] = {{kMarkBrilliant, kMarkBrilliant}, {kMarkGood, kMarkGood}, {kMarkEqual, kMarkEqual}};
  auto keep = [candidates](int bits) {
    std::vector<BookCandidate> kept;
    for (const BookCandidate& c : *candidates)
      if (c.status & bits) kept.push_back(c);
    // A rule that matches nothing leaves the list as it was, so the next rule sees all candidates
    // and the list never becomes empty here.
    if (kept.empty()) return false;
    *candidates = kept;
    return true;
  };
  // The rules are tried as "!!", "!", "=". A hit on the equal rule narrows the list but is not a
  // forced pick.
  for (const Rule& rule : rules)
    if ((book_mark_accept & rule.mask_bit) && keep(rule.status_bits)) return rule.mask_bit != kMarkEqual;
  // Without a hit, any accepted status bit will do, including result bits; if no move has one, the
  // list stays whole.
  keep(book_mark_accept);
  return false;
}

// Gives each of the first k candidates with a starter weight w that percentage of the
// pick; the others share the rest by sort value.
void ShareStarterWeights(std::vector<BookCandidate>* candidates, int k) {
  float others = 0.0f;
  int weights = 0;
  for (int i = 0; i < k; i++) {
    const BookCandidate& c = (*candidates)[i];
    if (c.starter_weight)
      weights += c.starter_weight;
    else
      others += c.sort_value;
  }
  // With only weighted moves there is no rest to measure against, so any positive amount serves.
  // Weights 60 and 30 then give about 6000 and 3000, still two to one.
  if (others == 0.0f) others = 1000.0f;
  // Kept under 100 so that the divisor below stays positive.
  weights = std::min(weights, 99);
  for (int i = 0; i < k; i++) {
    BookCandidate& c = (*candidates)[i];
    // A weight of 30 beside others worth 700 gives 700 / 0.7 * 0.3 = 300, which is 30% of the new
    // total of 1000. This holds for a linear pick, which is why the random pick is linear when the
    // first move has a starter weight.
    if (c.starter_weight)
      c.sort_value = static_cast<float>(others / (1 - weights * 0.01) * c.starter_weight * 0.01);
  }
}

// Writes a line of a single move. Moves in a line start at index 1, so the length is also the
// index of the last one.
void SetChosenLine(SearchContext* ctx, PackedMove move) {
  VariationLine& line = ctx->ply_lines[1];
  line.moves[1] = move;
  line.pathl = 1;
  line.found_depth = 0;
}

// Runs the driver on the root list as it stands; its line becomes the choice's line.
int RunBookSearch(SearchContext* ctx, int wtm) {
  saved_line.found_depth = 0;
  // Raised only while the driver runs, so that a later search does not take itself for a book
  // search.
  book_search_active = 1;
  const int value = RunDeepeningLoop(wtm, 1, 1);
  book_search_active = 0;
  // The driver leaves its line at index 0, while the choice is handed over at index 1, as in
  // SetChosenLine.
  ctx->ply_lines[1] = ctx->ply_lines[0];
  return value;
}

// Searches the k considered moves; a forced pick plays the first without a search.
int SearchBookMoves(SearchContext* ctx, const std::vector<BookCandidate>& candidates, int k, int wtm,
                    bool forced) {
  if (forced) {
    SetChosenLine(ctx, candidates[0].move);
    return 1;
  }
  // Replaces the global root list, which then holds only these moves even when the answer is 0.
  for (int i = 0; i < k; i++) root_move_list[i] = RootMoveEntry{0, candidates[i].move, 0};
  root_move_count = k;
  const int value = RunBookSearch(ctx, wtm);
  // A stop raised during the book search must not carry over to the search that may follow.
  stop_search_now = 0;
  // Below -50 the book moves are refused and the saved line is dropped; exactly -50 is still
  // accepted.
  if (value < -50) {
    saved_line.found_depth = 0;
    return 0;
  }
  return 1;
}

// Searches every root move but the first k candidates.
int SearchNonBookMoves(SearchContext* ctx, const std::vector<BookCandidate>& candidates, int k, int wtm) {
  // Rebuilds the root list first, and then closes the gaps in place; kept never passes i, so no
  // entry is overwritten before it has been read.
  RankRootMoves(wtm);
  int kept = 0;
  for (int i = 0; i < root_move_count; i++) {
    bool in_book = false;
    for (int j = 0; j < k; j++) in_book = in_book || root_move_list[i].candidate_move == candidates[j].move;
    if (!in_book) root_move_list[kept++] = root_move_list[i];
  }
  root_move_count = kept;
  PrintForClass(kShowGeneral, "               moves considered {only non-book moves}\n");
  if (kept > 1) {
    RunBookSearch(ctx, wtm);
    return 1;
  }
  // With at most one other move left there is nothing to compare, and the first candidate is
  // played. The list must therefore not be empty, even when k is 0.
  SetChosenLine(ctx, candidates[0].move);
  return 1;
}

// The draw for the random pick: one draw, then as many again as the time of day's
// seconds modulo 13, the last one counting.
uint32_t DrawBookRandom() {
  uint32_t r = DrawRandomU32();
  const int n = (GetClockTime(kClockTimeOfDay) / 100) % 13;
  for (int i = 0; i < n; i++) r = DrawRandomU32();
  return r;
}

int PickRandomCandidate(SearchContext* ctx, const std::vector<BookCandidate>& candidates, int k, int wtm,
                        int total_played) {
  std::vector<float> values(k);
  for (int i = 0; i < k; i++) values[i] = candidates[i].sort_value;
  // Checking the first candidate is enough to choose the linear pick, because the list is ordered
  // by starter weight first.
  const BookCandidate& c =
      candidates[SelectBookPick(values.data(), k, candidates[0].starter_weight != 0, DrawBookRandom())];
  SetChosenLine(ctx, c.move);
  std::string reply_text;
  if (!tournament_mode) {
    // The reply is looked up from the position after the chosen move, and its text is formed there
    // too, before the move is taken back.
    ApplyMove(ctx, 1, c.move, wtm);
    const PackedMove reply = FindMostPlayedBookReply(ctx, !wtm);
    if (reply) reply_text = std::string(" ") + FormatMoveText(ctx, reply, 2, !wtm);
    RetractMove(ctx, 1, c.move, wtm);
    if (reply) {
      ctx->ply_lines[1].moves[2] = reply;
      ctx->ply_lines[1].pathl = 2;
    }
  }
  // Masking with 0x1F leaves the five annotation bits, so result bits cannot affect the mark, and
  // only accepted marks are shown.
  const std::string text = FormatMoveText(ctx, c.move, 1, wtm) +
                           std::string(MarkText(c.status & book_mark_accept & 0x1F)) + reply_text;
  PrintForClass(kShowGeneral, "               book   0.0s    %3d%%    %s\n",
                Percentage(c.played, total_played), text.c_str());
  return 1;
}

}  // namespace

// Walks through the shares until the draw is used up. Linear values 300 and 700 with a draw of 450
// leave 150 after the first and -550 after the second, so index 1 is picked. Squared shares favour
// the leaders: 30 and 10 become 900 and 100, or 90% instead of 75%. k must be at least 1.
int SelectBookPick(const float* sort_values, int k, bool linear, uint32_t draw) {
  auto share = [&](int c) {
    const double v = sort_values[c];
    return linear ? v : v * v;
  };
  int64_t total = 0;
  for (int c = 0; c < k; c++) total = static_cast<int64_t>(static_cast<double>(total) + share(c));
  // Keeps the remainder below from dividing by zero when all values are 0.
  if (total <= 1) total = 1;
  // The draw is read as a signed 32-bit number but widened before the absolute value is taken, as
  // the lowest such number has no positive counterpart in 32 bits.
  int64_t p = std::llabs(static_cast<int64_t>(static_cast<int32_t>(draw))) % total;
  for (int c = 0; c < k; c++) {
    p = static_cast<int64_t>(static_cast<double>(p) - share(c));
    if (p < 0) return c;
  }
  // Reached when truncated sums leave p at or above zero, or when all shares are 0; the last
  // candidate is then the answer.
  return k - 1;
}

int ChooseBookMove(SearchContext* ctx, int wtm, int root_list_ready) {
  // After more than three moves since the book it is no longer read at all.
  if (moves_since_book > 3) return 0;
  std::vector<BookCandidate> candidates;
  int total_played = 0;
  if (!CollectBookCandidates(ctx, wtm, root_list_ready, &candidates, &total_played)) return 0;
  const int most_played = ScreenBookCandidates(&candidates, wtm);
  ComputeSortValues(&candidates, most_played);
  OrderBookCandidates(&candidates);
  if (show_book_statistics) PrintScreeningTable(ctx, candidates, wtm, total_played);

  std::vector<BookCandidate> playable;
  for (BookCandidate c : candidates) {
    if ((c.status & kMarked) && !c.starter_weight) continue;
    c.sort_value = std::trunc(c.sort_value);
    playable.push_back(c);
  }
  if (!finding_ponder_move) SetBookCandidatesText(ctx, playable, wtm, total_played);
  const bool forced = !finding_ponder_move && PickByAcceptMask(&playable);
  // The accept mask never empties the list, so it is empty only when the screening left nothing to
  // play.
  if (playable.empty()) return 0;
  PrintForClass(kShowGeneral, "               book moves {%s}\n",
                JoinMoveTexts(ctx, playable, playable.size(), wtm).c_str());

  int good = 0;
  for (const BookCandidate& c : playable) good += (c.status & kMarkGood) != 0;
  // All moves marked "!" are considered even beyond the width: with width 5 and 8 playable moves,
  // 6 good ones give 6 and 2 good ones give 5.
  const int k = std::max(good, std::min(static_cast<int>(playable.size()), std::max(book_width, 0)));
  if (show_book_statistics)
    PrintForClass(kShowGeneral, "               moves considered {%s}\n",
                  JoinMoveTexts(ctx, playable, k, wtm).c_str());
  ShareStarterWeights(&playable, k);
  if (show_book_statistics) PrintConsideredTable(ctx, playable, k, wtm, total_played);

  // This happens with width 0 and no move marked "!". Outside a tournament ponder search it means
  // that the book has no answer.
  if (k == 0) return tournament_mode && finding_ponder_move ? SearchNonBookMoves(ctx, playable, k, wtm) : 0;
  if (finding_ponder_move)
    return tournament_mode ? SearchNonBookMoves(ctx, playable, k, wtm)
                           : PickRandomCandidate(ctx, playable, k, wtm, total_played);
  // The least favoured of the considered moves decides in tournament mode: if it was played fewer
  // times than the trigger, the whole group is searched.
  const bool search =
      book_pick_random == 0 || (tournament_mode && playable[k - 1].played < book_trigger_count);
  // A forced pick matters only on this path, where it saves the search; the random pick does not
  // look at it.
  if (search) return SearchBookMoves(ctx, playable, k, wtm, forced);
  return PickRandomCandidate(ctx, playable, k, wtm, total_played);
}

PackedMove FindMostPlayedBookReply(SearchContext* ctx, int wtm) {
  BookCluster cluster;
  if (book_bin_file == nullptr) return 0;
  if (!ReadBookCluster(book_bin_file, BookSlotOfKey(ctx->current_board.hash_key), &cluster)) return 0;
  if (cluster.records.empty()) return 0;
  PackedMove moves[256];
  // The quiet moves are appended where the captures end. Ply 2 is used because the chosen move has
  // been made at ply 1.
  PackedMove* end = ListQuietMoves(ctx, 2, wtm, ListCaptureMoves(ctx, 2, wtm, moves));
  PackedMove best = 0;
  int best_count = -1;
  for (PackedMove* m = moves; m < end; m++) {
    const int index = FindBookRecord(cluster, ComputeMoveBookKey(ctx, 2, *m, wtm));
    if (index < 0) continue;
    const int count = CountBits(cluster.records[index].flags_and_count);
    // Starting from -1 lets a record with count 0 be found. On equal counts the move listed first
    // stays, so captures come before quiet moves.
    if (count > best_count) {
      best = *m;
      best_count = count;
    }
  }
  return best;
}
