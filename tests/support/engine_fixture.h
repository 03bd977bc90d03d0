// A test fixture whose engine is set up before the fixture's members are built, so that
// ScopedValue members override (and afterwards restore) the values of a set-up engine.
#pragma once

#include <gtest/gtest.h>

#include "support/scoped_value.h"
#include "support/test_support.h"

struct EngineFixture : testing::Test {
  EngineFixture() { EnsureEngineInitialised(); }
};
