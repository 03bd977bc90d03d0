/*
 * Checks how scores and clock times are turned into text, once right-aligned for a column and once
 * compact. Scores come in from the side to move and are printed from White's view, so wtm 0 flips
 * the sign.
 */
#include "search/format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Format, Scores) {
  struct Row {
    int score, wtm;
    const char* column;
    const char* compact;
  };
  // Mate scores count plies down from 32768: 32764 is 4 plies away, so Mat02, and -32762 is 6
  // plies, so Mat03 against the mover.
  const Row rows[] = {
      {150, 0, "  -1.50", "-1.50"},
      {150, 1, "   1.50", "+1.50"},
      {0, 1, "   0.00", "+0.00"},
      {32764, 1, "  Mat02", "Mat02"},
      {32764, 0, " -Mat02", "-Mat02"},
      {-32762, 1, " -Mat03", "-Mat03"},
      {32766, 1, "   Mate", "Mate"},
      {32766, 0, "  -Mate", "-Mate"},
      {-32767, 0, "   Mate", "Mate"},
      {-32767, 1, "  -Mate", "-Mate"},
      {32769, 1, " +infnty", "+infnty"},
      {32769, 0, " -infnty", "-infnty"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(std::string(FormatScoreColumn(r.score, r.wtm)), r.column) << r.score << " wtm " << r.wtm;
    EXPECT_EQ(std::string(FormatScoreCompact(r.score, r.wtm)), r.compact) << r.score << " wtm " << r.wtm;
  }
}

TEST(Format, Clocks) {
  struct Row {
    unsigned time;
    const char* column;
    const char* compact;
  };
  // Times are in hundredths of a second; the layout changes to minutes at 6000.
  const Row rows[] = {
      {0, "  0.00", "0.00"},
      {5999, " 59.99", "59.99"},
      {6000, "  1:00", "1:00"},
      {21000, "  3:30", "3:30"},
      {605900, "100:59", "100:59"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(std::string(FormatClockColumn(r.time)), r.column) << r.time;
    EXPECT_EQ(std::string(FormatClockCompact(r.time)), r.compact) << r.time;
  }
  EXPECT_EQ(std::string(FormatHoursMinutes(0)), "  0:00");
  EXPECT_EQ(std::string(FormatHoursMinutes(6000 * 95)), "  1:35");
}

}  // namespace
