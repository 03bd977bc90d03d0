/*
 * Checks how command lines are read from standard input, from a command file and from files opened
 * inside other files. Each test writes a temporary file, opens it as the command stream and reads
 * until the result is -1, which marks the end of a file. The stream, the nesting depth and the
 * pending input are globals, so a test has to leave the stream at standard input for the next one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "interface/input.h"
#include "support/test_support.h"

namespace {

// Makes a command file of `text` the command stream.
void FeedCommandFile(const std::string& text) {
  std::string path = MakeTempDir() + "/commands";
  WriteFileText(path, text);
  // A failed ASSERT returns from this helper only; the calling test would go on.
  ASSERT_EQ(OpenCommandFile(path.c_str()), kCommandFileOpened);
}

// Reads one line in waiting mode (first argument 1). The local buffer is copied into the returned
// string, and the reader's result goes out through the pointer.
std::string NextLine(int* result) {
  char line[kInputLineSize];
  *result = ReadInputLine(1, line);
  return line;
}

}  // namespace

TEST(LineReader, HandsOutLinesOneByOneAndReturnsToStandardInputAtTheEnd) {
  EnsureEngineInitialised();
  FeedCommandFile("first line\nsecond\r\n\nlast without line end");
  int result = 0;
  // The carriage return arrives as a blank, an empty line still counts as a line with result 1,
  // and the last line needs no line end.
  const char* expected[] = {"first line", "second ", "", "last without line end"};
  for (const char* text : expected) {
    EXPECT_EQ(NextLine(&result), text);
    EXPECT_EQ(result, 1);
    EXPECT_NE(command_input, stdin);
  }
  // The file is left only by the read that finds no more text, not by the one that hands out the
  // last line.
  EXPECT_EQ(NextLine(&result), "");
  EXPECT_EQ(result, -1);
  EXPECT_EQ(command_input, stdin);
}

TEST(LineReader, CutsAnOverlongLineAndDropsItsRest) {
  EnsureEngineInitialised();
  std::string long_line(1500, 'x');
  FeedCommandFile(long_line + "\nnext\n");
  int result = 0;
  std::string first = NextLine(&result);
  EXPECT_EQ(result, 1);
  // One place of the buffer is kept for the terminating null.
  EXPECT_EQ(first, std::string(kInputLineSize - 1, 'x'));
  EXPECT_EQ(NextLine(&result), "next");
  NextLine(&result);
  EXPECT_EQ(result, -1);
}

TEST(LineReader, KeepsStandardInputTextWhileAFileIsRead) {
  EnsureEngineInitialised();
  // Text already typed but not yet read. Reading the file must neither use it up nor overwrite it,
  // and the end of the file is reported as -1 before this text gets its turn.
  std::snprintf(pending_input, sizeof pending_input, "typed later\n");
  FeedCommandFile("from file\n");
  int result = 0;
  EXPECT_EQ(NextLine(&result), "from file");
  NextLine(&result);
  EXPECT_EQ(result, -1);
  EXPECT_STREQ(pending_input, "typed later\n");
  EXPECT_EQ(NextLine(&result), "typed later");
}

TEST(LineReader, NonBlockingReadFromAFileNeverWaits) {
  EnsureEngineInitialised();
  // Text left over from an earlier test would make the first read answer 1.
  DiscardPendingInput();
  char line[kInputLineSize];
  // Standard input of a test is no terminal: nothing counts as waiting.
  if (!isatty(0)) {
    EXPECT_EQ(ReadInputLine(0, line), 0);
  }
  std::snprintf(pending_input, sizeof pending_input, "a\nb\n");
  EXPECT_EQ(ReadInputLine(0, line), 1);
  EXPECT_STREQ(line, "a");
  EXPECT_EQ(ReadInputLine(0, line), 1);
  EXPECT_STREQ(line, "b");
}

TEST(LineReader, NestedFilesResumeTheFileTheyWereOpenedFrom) {
  EnsureEngineInitialised();
  std::string dir = MakeTempDir();
  WriteFileText(dir + "/inner", "inner 1\ninner 2\n");
  FeedCommandFile("outer 1\nouter 2\n");
  int result = 0;
  EXPECT_EQ(NextLine(&result), "outer 1");
  ASSERT_EQ(OpenCommandFile((dir + "/inner").c_str()), kCommandFileOpened);
  EXPECT_EQ(CommandFileDepth(), 2);
  EXPECT_EQ(NextLine(&result), "inner 1");
  // "exit" closes only the innermost file, its unread lines with it.
  CloseCommandFile();
  // The outer file goes on after the last line read from it, not from its start.
  EXPECT_EQ(NextLine(&result), "outer 2");
  NextLine(&result);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(CommandFileDepth(), 0);
  EXPECT_EQ(command_input, stdin);
  CloseCommandFile();  // nothing to close at standard input
  EXPECT_EQ(command_input, stdin);
}

TEST(LineReader, RefusesWhatIsNoRegularFileAndNestingBeyondTheCap) {
  EnsureEngineInitialised();
  std::string dir = MakeTempDir();
  EXPECT_EQ(OpenCommandFile(dir.c_str()), kCommandFileUnreadable);
  // This device never runs out of bytes, so reading it as a command file would not end.
  EXPECT_EQ(OpenCommandFile("/dev/zero"), kCommandFileUnreadable);
  EXPECT_EQ(OpenCommandFile((dir + "/missing").c_str()), kCommandFileUnreadable);
  EXPECT_EQ(CommandFileDepth(), 0);
  WriteFileText(dir + "/f", "line\n");
  // The same path may be open several times, as each opening counts as a level of its own.
  for (int i = 0; i < kMaxCommandFileDepth; i++) ASSERT_EQ(OpenCommandFile((dir + "/f").c_str()), kCommandFileOpened);
  testing::internal::CaptureStdout();
  EXPECT_EQ(OpenCommandFile((dir + "/f").c_str()), kCommandFileTooDeep);
  // The expected text spells out the number 16, so it is tied to kMaxCommandFileDepth.
  EXPECT_NE(testing::internal::GetCapturedStdout().find("nested 16 deep"), std::string::npos);
  EXPECT_EQ(CommandFileDepth(), kMaxCommandFileDepth);
  while (CommandFileDepth() > 0) CloseCommandFile();
  EXPECT_EQ(command_input, stdin);
}
