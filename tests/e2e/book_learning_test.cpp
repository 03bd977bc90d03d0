// Book and result learning through the real binary under a front end: a game played
// partly from the book, its result, and what the book and book.lrn hold afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e/engine_session.h"
#include "support/scoped_value.h"
#include "support/test_book.h"
#include "support/test_support.h"

TEST(BookLearningRun, AResultLearnsExactlyTheGamesBookMovesEachItsShare) {
  EngineSession session;
  // 1. e4 is the only first move: no choice there. After it e5 and c5 are a choice.
  WriteFileText(session.Dir() + "/games.pgn",
                "[Site \"a\"]\n[Result \"1-0\"]\n1. e4 e5 2. Nf3 Nc6 1-0\n"
                "[Site \"b\"]\n[Result \"1-0\"]\n1. e4 c5 1-0\n");
  session.Send("book create games.pgn 40");
  ASSERT_NE(session.WaitForLine("book contains 5 unique positions.", 20), "") << session.AllOutput();
  // Result learning only (a new game restores the switches), so that the end of the
  // run learns nothing more.
  for (const char* line :
       {"xboard", "new", "learn 4", "easy", "sd 1", "force", "e4", "e5", "Nf3", "Nc6", "go"})
    session.Send(line);
  ASSERT_NE(session.WaitForLine("move ", 20), "") << session.AllOutput();
  session.Send("force");
  session.Send("go");  // the engine's second search out of book, for the other side
  ASSERT_NE(session.WaitForLine("move ", 20), "") << session.AllOutput();
  session.Send("result 0-1 {White resigns}");
  session.Send("quit");
  EXPECT_EQ(session.Finish(), 0) << session.AllOutput();

  FILE* book = std::fopen((session.Dir() + "/book.bin").c_str(), "rb");
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(LearnedValueOf(book, "e4"), 0.0f);  // before the first choice
  EXPECT_EQ(LearnedValueOf(book, "e4 e5"), -3.0f);
  EXPECT_EQ(LearnedValueOf(book, "e4 e5 Nf3"), -3.0f);
  EXPECT_EQ(LearnedValueOf(book, "e4 e5 Nf3 Nc6"), -3.0f);
  EXPECT_EQ(LearnedValueOf(book, "e4 c5"), 0.0f);
  std::fclose(book);
  const std::vector<std::string> lrn = SplitLines(ReadFileText(session.Dir() + "/book.lrn"));
  ASSERT_EQ(lrn.size(), 4u) << ReadFileText(session.Dir() + "/book.lrn");
  EXPECT_EQ(lrn[0].rfind("[White \"", 0), 0u);
  EXPECT_EQ(lrn[1].rfind("[Black \"", 0), 0u);
  EXPECT_EQ(lrn[2].rfind("[Date \"", 0), 0u);
  EXPECT_EQ(lrn[3].rfind(" e4 e5 Nf3 Nc6 {-300 ", 0), 0u) << lrn[3];
}

TEST(BookLearningRun, LearningWithoutItsFilesChangesNothing) {
  // book.lrn cannot be opened (a directory of that name): "learn 7" turns learning on
  // again, and a result learns nothing and breaks nothing.
  const std::string dir = MakeTempDir();
  WriteFileText(dir + "/games.pgn",
                "[Site \"a\"]\n[Result \"1-0\"]\n1. e4 e5 2. Nf3 Nc6 1-0\n"
                "[Site \"b\"]\n[Result \"1-0\"]\n1. d4 d5 1-0\n");
  RunEngine("book create games.pgn 40\n", "", {}, dir);
  const std::string before = ReadFileText(dir + "/book.bin");
  std::filesystem::remove(dir + "/book.lrn");
  std::filesystem::create_directory(dir + "/book.lrn");
  // The engine answers from the book twice, then searches three times.
  EngineRun run = RunEngine("learn 7\nsd 1\ne4\nNf3\nBb5\ngo\ngo\nresult 1-0\nnew\nquit\n", "", {}, dir);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Contains(run.out, "unable to open book learning file [" + dir + "/book.lrn].\n")) << run.out;
  EXPECT_FALSE(Contains(run.out, "LearnBook() executed")) << run.out;
  EXPECT_TRUE(Contains(run.out, "Black(3): ")) << run.out;
  EXPECT_EQ(ReadFileText(dir + "/book.bin"), before);
}
