// Unit-test helpers that run one line through the command interpreter as if typed.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/context.h"
#include "interface/commands.h"
#include "interface/input.h"

// Runs `line`; answers the interpreter's result.
inline int RunLine(const std::string& line) {
  std::snprintf(input_line, sizeof input_line, "%s", line.c_str());
  return ExecuteCommand(search_context);
}

// Runs `line`; answers what it printed on standard output (its result into *result).
inline std::string OutputOf(const std::string& line, int* result = nullptr) {
  testing::internal::CaptureStdout();
  const int r = RunLine(line);
  if (result) *result = r;
  return testing::internal::GetCapturedStdout();
}
