// Test helpers for books and learning files: a main book written from records or from
// lines of moves, the record of a move named by the line that ends with it, an open
// file's content, and the date line of a learning record written today.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "book/bookfile.h"
#include "book/bookmerge.h"
#include "core/board.h"
#include "core/context.h"
#include "core/makemove.h"
#include "core/notation.h"
#include "support/test_support.h"

// The moves of a line such as "e4 e5 Nf3" from the start position, each with the side
// that plays it, made on the game board as they are read; `visit` sees the position
// before each move.
template <typename Visit>
void WalkTestLine(const std::string& line, Visit visit) {
  EnsureEngineInitialised();
  SearchContext* ctx = search_context;
  SetUpStartPosition(&ctx->ply_state[0]);
  int side = 1;
  std::string path;
  for (size_t at = 0; at < line.size();) {
    const size_t end = std::min(line.find(' ', at), line.size());
    const std::string text = line.substr(at, end - at);
    at = end + 1;
    path += (path.empty() ? "" : " ") + text;
    const PackedMove move = ParseSanMove(ctx, text.c_str(), 0, side, 1, 0);
    EXPECT_NE(move, 0u) << text << " in " << line;
    if (move == 0) return;
    visit(path, move, side);
    ApplyRootMove(ctx, move, side);
    side = !side;
  }
}

// Writes `records` into `book` as a book file (index, clusters, trailer) and answers it.
inline FILE* WriteBookRecords(FILE* book, const std::map<uint64_t, BookRecord>& records) {
  BookFileWriter writer;
  StartBookFile(&writer, book);
  for (const auto& [key, record] : records) {
    OpenBookSlot(&writer, BookSlotOfKey(key));
    AddBookRecord(&writer, record);
  }
  EXPECT_TRUE(FinishBookFile(&writer));
  return book;
}

// A main book in a temporary file: every move of every line has a record (count 1,
// White won); `learned` gives the move ending a line ("e4 e5" for e5) a learned value.
inline FILE* WriteLineBook(const std::vector<std::string>& lines,
                           const std::map<std::string, float>& learned = {}) {
  std::map<uint64_t, BookRecord> records;
  for (const std::string& line : lines)
    WalkTestLine(line, [&](const std::string& path, PackedMove move, int side) {
      const uint64_t key = ComputeMoveBookKey(search_context, 0, move, side);
      const auto value = learned.find(path);
      records[key] = BookRecord{key, 0x80000001u, value == learned.end() ? 0.0f : value->second, kNoCapValue};
    });
  return WriteBookRecords(std::tmpfile(), records);
}

// The record in `book` of the last move of `line`; false when it has none.
inline bool FindLineRecord(FILE* book, const std::string& line, BookRecord* record) {
  bool found = false;
  WalkTestLine(line, [&](const std::string& path, PackedMove move, int side) {
    if (path.size() != line.size()) return;
    BookCluster cluster;
    if (!ReadBookCluster(book, BookSlotOfKey(search_context->current_board.hash_key), &cluster)) return;
    const int index = FindBookRecord(cluster, ComputeMoveBookKey(search_context, 0, move, side));
    if (index >= 0) *record = cluster.records[index];
    found = index >= 0;
  });
  return found;
}

// The learned value of the last move of `line` in `book`; NaN without a record.
inline float LearnedValueOf(FILE* book, const std::string& line) {
  BookRecord record;
  return FindLineRecord(book, line, &record) ? record.learned_value : __builtin_nanf("");
}

// The whole content of an open file, read from its start.
inline std::string ReadOpenFile(FILE* file) {
  std::string bytes;
  std::fseek(file, 0, SEEK_END);
  bytes.resize(std::ftell(file));
  std::fseek(file, 0, SEEK_SET);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  return bytes;
}

// The date line of a learning record written today.
inline std::string TodaysDateTag() {
  std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  char tag[64];
  std::snprintf(tag, sizeof tag, "[Date \"%4d.%02d.%02d\"]", today.tm_year + 1900, today.tm_mon + 1,
                today.tm_mday);
  return tag;
}
