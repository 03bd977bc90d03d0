// The clock, in hundredths of a second.
// Kind 0: user-mode CPU time of the calling thread. Kind 2 (kClockTimeOfDay): the time
// of day, wrapping every 248 days, for the book's random pick, which must differ
// between runs. Any other kind: a monotonic wall clock measured from process start, so
// it never wraps.
#pragma once

// Two clock values that the message printer reads; the time budget and the clock
// commands set them.
extern int move_time_target;  // time the current search aims to use, in centiseconds (default 100)
extern int engine_time_left;  // time on the engine's clock, in centiseconds (default 180000)

inline constexpr int kClockTimeOfDay = 2;

int GetClockTime(int kind);

// Processor time of the whole process in milliseconds, for the counting commands.
long GetProcessorMilliseconds();

// Waits for the processor clock to tick over, so that a measurement starts on a tick;
// answers the new reading.
long WaitForProcessorClockTick();
