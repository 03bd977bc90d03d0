// The keys of a built book against an outside PGN reader: pgn-extract lists every
// game's moves in coordinate notation, the test replays them within maxply, and the
// book must hold exactly the keys of those moves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "book/bookfile.h"
#include "core/board.h"
#include "core/context.h"
#include "core/makemove.h"
#include "core/notation.h"
#include "interface/cmd_book.h"
#include "support/test_support.h"

namespace {

constexpr const char* kPgnTool = "/usr/games/pgn-extract";

std::string ReadCommandOutput(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char chunk[65536];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, got);
  pclose(pipe);
  return text;
}

bool IsResult(const std::string& word) {
  return word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*";
}

// The keys of the first `maxply` moves of every game of the listing. False when a move
// of the listing is not legal here.
bool ReplayListedGames(const std::string& listing, int maxply, std::set<uint64_t>* keys) {
  SearchContext* ctx = search_context;
  std::istringstream words(listing);
  bool in_game = false;
  int side = 1, plies = 0;
  for (std::string word; words >> word;) {
    if (IsResult(word)) {
      in_game = false;
      continue;
    }
    if (!in_game) {
      start_fen[0] = '\0';
      SetUpStartPosition(&ctx->ply_state[1]);
      in_game = true;
      side = 1;
      plies = 0;
    }
    if (plies++ >= maxply) continue;
    PackedMove move = ParseCoordinateMove(ctx, word.c_str(), 1, side, 1, 0);
    if (move == 0) {
      ADD_FAILURE() << "not legal here: " << word;
      return false;
    }
    keys->insert(ComputeMoveBookKey(ctx, 1, move, side));
    ApplyMove(ctx, 1, move, side);
    ctx->ply_state[1] = ctx->ply_state[2];
    side ^= 1;
  }
  return true;
}

}  // namespace

TEST(BookKeys, AreThoseOfTheMovesAnOutsideReaderLists) {
  if (access(kPgnTool, X_OK) != 0)
    GTEST_SKIP() << kPgnTool << " is not installed (Debian package pgn-extract)";
  EnsureEngineInitialised();
  const std::string pgn = std::string(TAVROK_DATA_DIR) + "/pgn/twic0920.pgn";
  const int maxply = 60;
  const std::string dir = MakeTempDir();
  BookBuildOptions options;
  options.pgn_path = pgn;
  options.output_path = dir + "/book.bin";
  options.maxply = maxply;
  FILE* kept_main = book_bin_file;
  testing::internal::CaptureStdout();
  ASSERT_EQ(BuildBookFromPgn(search_context, options), 1);
  testing::internal::GetCapturedStdout();
  std::set<uint64_t> in_book;
  BookCluster cluster;
  for (int slot = 0; slot < kBookSlots; slot++) {
    if (!ReadBookCluster(book_bin_file, slot, &cluster)) continue;
    for (const BookRecord& record : cluster.records) {
      EXPECT_EQ(BookSlotOfKey(record.book_key), slot);
      in_book.insert(record.book_key);
    }
  }
  std::fclose(book_bin_file);
  book_bin_file = kept_main;

  const std::string listing = ReadCommandOutput(std::string(kPgnTool) + " -Wuci --notags -s '" + pgn + "'");
  std::set<uint64_t> listed;
  ASSERT_TRUE(ReplayListedGames(listing, maxply, &listed));
  EXPECT_EQ(listed.size(), 105946u);
  EXPECT_TRUE(in_book == listed) << in_book.size() << " keys in the book, " << listed.size() << " listed";
}
