// The program's version string, as printed in the greeting and protocol lines.
#pragma once

inline constexpr const char* kVersionString = "30.0";
