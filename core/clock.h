// The clock, in hundredths of a second.
// Kind 0: user-mode CPU time of the calling thread. Any other kind: a monotonic
// wall clock measured from process start, so it never wraps.
#pragma once

int GetClockTime(int kind);
