#include "core/printer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "search/timecontrol.h"
#include "support/scoped_value.h"

namespace {

std::string ReadBack(FILE* f) {
  std::fflush(f);
  std::string text(static_cast<size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  text.resize(std::fread(text.data(), 1, text.size(), f));
  return text;
}

}  // namespace

TEST(Printer, MaskAndLogRules) {
  const struct {
    int display_class, target, engine_left;
    bool shown, logged;
  } cases[] = {
      {kShowGeneral, 100, 180000, true, true},
      {256, 100, 180000, false, true},         // not in the default mask, still logged
      {kShowAlways, 50, 6000, true, true},     // fast game: class 4095 still reaches the log
      {kShowGeneral, 50, 6000, true, false},   // fast game: other classes are not copied
      {kShowGeneral, 50, 6001, true, true},    // more than 60 s left is not a fast game
      {kShowGeneral, 100, 3000, true, true},   // a one-second target is not a fast game
  };
  ScopedValue keep_mask(display_class_mask);
  ScopedValue keep_target(move_time_target);
  ScopedValue keep_left(engine_time_left);
  EXPECT_EQ(display_class_mask, 3327);
  for (const auto& c : cases) {
    FILE* log = std::tmpfile();
    log_stream = log;
    move_time_target = c.target;
    engine_time_left = c.engine_left;
    testing::internal::CaptureStdout();
    PrintForClass(c.display_class, "line %d\n", 7);
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown, c.shown ? "line 7\n" : "") << c.display_class;
    EXPECT_EQ(ReadBack(log), c.logged ? "line 7\n" : "") << c.display_class << " " << c.target;
    log_stream = nullptr;
    std::fclose(log);
  }
}
