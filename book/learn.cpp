#include "book/learn.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "book/bookfile.h"
#include "core/board.h"
#include "core/context.h"
#include "core/game_record.h"
#include "core/game_state.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/notation.h"
#include "core/printer.h"
#include "core/settings.h"

int early_search_scores[kEarlySearches + 1];
int early_search_depths[kEarlySearches + 1];

namespace {

// Factors by rating class -5..5 (the engine much weaker .. much stronger than its
// opponent): the stronger the engine, the more a bad line weighs and the less a good one.
constexpr float kLearnFactorLosing[11] = {0.00625f, 0.0125f, 0.025f, 0.05f, 0.075f, 0.1f,
                                          0.15f,    0.2f,    0.25f,  0.3f,  0.35f};
constexpr float kLearnFactorWinning[11] = {0.25f,  0.2f,   0.15f,  0.1f,   0.05f, 0.025f,
                                           0.012f, 0.006f, 0.003f, 0.001f, 0.0f};

// Book moves judged unsound by earlier learning offer no choice.
constexpr double kRejectedLearnedValue = -0.8;

// Learning replays its line on the working board. The context, the side to move, the
// evaluation margins and the start text come back as they were, also when a command
// ("result") runs learning inside a search.
struct KeptGamePosition {
  explicit KeptGamePosition(SearchContext* ctx)
      : ctx(ctx),
        copy(std::make_unique<SearchContext>(*ctx)),
        side(wtm),
        lazy(lazy_margin),
        positional(positional_margin) {
    std::memcpy(fen, start_fen, sizeof fen);
  }
  ~KeptGamePosition() {
    *ctx = *copy;
    wtm = side;
    lazy_margin = lazy;
    positional_margin = positional;
    std::memcpy(start_fen, fen, sizeof fen);
  }
  KeptGamePosition(const KeptGamePosition&) = delete;
  KeptGamePosition& operator=(const KeptGamePosition&) = delete;

  SearchContext* ctx;
  std::unique_ptr<SearchContext> copy;
  int side, lazy, positional;
  char fen[sizeof start_fen];
};

// One half-move of the learned line: its record text, the side that played it and
// the move (0 for "pass"), and how many book moves the position before it offered.
struct LineMove {
  char text[kRecordSlotBytes];
  int side;
  PackedMove move;
  int book_moves;
};

// Book moves of the context's position for `side` whose learned value does not
// reject them: every generated move is keyed and looked for among all the records of
// the position's cluster.
int CountBookMoves(SearchContext* ctx, int side) {
  BookCluster cluster;
  if (!ReadBookCluster(book_bin_file, BookSlotOfKey(ctx->current_board.hash_key), &cluster)) return 0;
  PackedMove moves[256];
  const PackedMove* end = ListQuietMoves(ctx, 0, side, ListCaptureMoves(ctx, 0, side, moves));
  int count = 0;
  for (const PackedMove* m = moves; m < end; m++) {
    const uint64_t key = ComputeMoveBookKey(ctx, 0, *m, side);
    for (const BookRecord& record : cluster.records)
      if (record.book_key == key && record.learned_value > kRejectedLearnedValue) count++;
  }
  return count;
}

// Replays the game record from the start position up to the current half-move (at
// most kLearningSlotLimit), stopping at a slot that cannot be read or a text that is
// no legal move, and counts the book moves before each move. Answers the length.
int ReadLearningLine(SearchContext* ctx, LineMove* line) {
  const int slots = std::min(CurrentRecordSlot(), kLearningSlotLimit);
  SetUpStartPosition(&ctx->ply_state[0]);
  int length = 0;
  for (int side = 1; length < slots; side = !side) {
    LineMove& m = line[length];
    if (!ReadRecordSlot(length, m.text, sizeof m.text)) break;
    m.side = side;
    m.move = 0;
    m.book_moves = 0;
    if (std::strcmp(m.text, "pass") != 0) {
      m.move = ParseSanMove(ctx, m.text, 0, side, 1, 0);
      if (m.move == 0) break;
      m.book_moves = CountBookMoves(ctx, side);
      ApplyRootMove(ctx, m.move, side);
    }
    length++;
  }
  return length;
}

// Spreads `learned` over the line: with N positions that offered a choice, the move
// after the k-th of them and every move up to the next one take learned × 0.01 × k / N
// pawns. Without any choice nothing changes.
void StoreLearnedShares(SearchContext* ctx, const LineMove* line, int length, int learned) {
  int choices = 0;
  for (int i = 0; i < length; i++) choices += line[i].book_moves > 1;
  if (choices == 0) return;
  SetUpStartPosition(&ctx->ply_state[0]);
  int seen = 0;
  for (int i = 0; i < length; i++) {
    seen += line[i].book_moves > 1;
    if (line[i].move == 0) continue;
    const float share = static_cast<float>(learned * 0.01 * seen / choices);
    StoreBookLearnValue(ctx, line[i].side, line[i].move, share);
    ApplyRootMove(ctx, line[i].move, line[i].side);
  }
}

// The book.lrn record: the tags, the texts of half-moves 0 to `last` in lines of a
// little over 60 characters, and the learned value, depth and rating difference.
void WriteBookLearnRecord(const LineMove* line, int last, int learned, int depth, int64_t rating_difference) {
  WriteLearningTagLines(book_lrn_text_file);
  std::string text;
  for (int i = 0; i <= last; i++) {
    text += ' ';
    text += line[i].text;
    if (text.size() > 60) {
      std::fprintf(book_lrn_text_file, "%s\n", text.c_str());
      text.clear();
    }
  }
  std::fprintf(book_lrn_text_file, "%s {%d %d %lld}\n", text.c_str(), learned, depth,
               static_cast<long long>(rating_difference));
  std::fflush(book_lrn_text_file);
}

}  // namespace

LearningTrend ComputeLearningTrend(const int* scores, const int* depths, int m, int depth) {
  int high = scores[1], low = scores[1];
  for (int i = 1; i <= m; i++) {
    high = std::max(high, scores[i]);
    low = std::min(low, scores[i]);
  }
  int last_high = 0, first_low = 0;
  for (int i = 1; i <= m; i++) {
    if (scores[i] == high) last_high = i;
    if (scores[i] == low && first_low == 0) first_low = i;
  }
  LearningTrend trend{last_high >= first_low ? high : low, depth};
  for (int i = 1; i <= m; i++)
    if (scores[i] == trend.value) trend.depth = std::max(trend.depth, depths[i]);
  return trend;
}

int ComputeLearnedValue(LearningTrend trend, int64_t rating_difference, int engine_side) {
  const int c = std::clamp(trend.value, -600, 600);
  const int t = std::clamp(trend.depth, 0, 19);
  const int r = static_cast<int>(std::clamp<int64_t>(rating_difference / 200, -5, 5));
  const float f = trend.value < 0 ? kLearnFactorLosing[r + 5] : kLearnFactorWinning[r + 5];
  // Each product is rounded to a float, so the value is the same on every machine.
  const float scaled_depth = static_cast<float>(t) * f;
  const float product = static_cast<float>(c) * scaled_depth;
  const int learned = static_cast<int>(product);
  return engine_side ? learned : -learned;
}

void StoreBookLearnValue(SearchContext* ctx, int wtm, PackedMove move, float value) {
  BookCluster cluster;
  const int index = FindMainBookMove(ctx, move, wtm, &cluster);
  if (index < 0) return;
  float& learned = cluster.records[index].learned_value;
  learned = learned == 0.0f ? value : (value + learned) * 0.5f;
  WriteBookCluster(book_bin_file, cluster);
}

void LearnBook(SearchContext* ctx, int /*wtm*/, int value, int depth, int force, int kind) {
  if (!IsMainBookWritable() || book_lrn_text_file == nullptr) return;
  const int switch_bit = kind == kLearnFromResult ? 4 : 1;
  if (!(learning_flags & switch_bit)) return;
  const int n = moves_since_book;
  if (kind == kLearnFromSearch) {
    if (n >= 1 && n <= kEarlySearches) {
      early_search_scores[n] = value;
      early_search_depths[n] = depth;
    }
    if (n != kEarlySearches + 1) return;
  } else if (n == 0) {
    return;
  }
  PrintForClass(kShowGeneral, "LearnBook() executed\n");
  learning_flags &= ~switch_bit;
  const int m = std::min(n, kEarlySearches);
  if (m < 2) return;

  const LearningTrend trend = ComputeLearningTrend(early_search_scores, early_search_depths, m, depth);
  const int64_t rating_difference = static_cast<int64_t>(own_rating) - opponent_rating;
  const int learned = force ? value : ComputeLearnedValue(trend, rating_difference, engine_side);
  KeptGamePosition kept(ctx);
  static LineMove line[kLearningSlotLimit];
  const int length = ReadLearningLine(ctx, line);
  int last = -1;
  for (int i = 0; i < length; i++)
    if (line[i].book_moves > 0) last = i;
  StoreLearnedShares(ctx, line, length, learned);
  WriteBookLearnRecord(line, last, learned, trend.depth, rating_difference);
}

void WriteLearningTagLines(FILE* file) {
  std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  std::fprintf(file, "[White \"%s\"]\n[Black \"%s\"]\n[Date \"%4d.%02d.%02d\"]\n", pgn_tags.white_player_name,
               pgn_tags.black_player_name, today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
}
