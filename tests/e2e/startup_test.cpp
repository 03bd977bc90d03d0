/*
 * Checks the greeting and exit status of a run without input.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

TEST(Startup, Greeting) {
  EngineRun run = RunEngine("");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\nTavrok v30.0\n\n"), std::string::npos) << run.out;
}
