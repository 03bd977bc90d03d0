#include "core/clock.h"

#include <sys/resource.h>
#include <time.h>

#include <cstdint>
#include <ctime>

int move_time_target = 100;
int engine_time_left = 180000;

namespace {

int64_t MonotonicCentiseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 100 + now.tv_nsec / 10000000;
}

const int64_t process_start = MonotonicCentiseconds();

}  // namespace

int GetClockTime(int kind) {
  if (kind == 0) {
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) == 0)
      return static_cast<int>(usage.ru_utime.tv_sec * 100 + usage.ru_utime.tv_usec / 10000);
    // Without a thread reading fall back to the process's CPU time, the same kind of clock.
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return static_cast<int>(static_cast<int64_t>(cpu.tv_sec) * 100 + cpu.tv_nsec / 10000000);
  }
  if (kind == kClockTimeOfDay) {
    // Whole seconds of the time of day below 2^31 centiseconds: a reading that differs
    // from run to run, where the process clock starts at 0 in every run.
    constexpr int64_t kWrapSeconds = 21474836;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int>(now.tv_sec % kWrapSeconds * 100 + now.tv_nsec / 10000000);
  }
  return static_cast<int>(MonotonicCentiseconds() - process_start);
}

long GetProcessorMilliseconds() { return static_cast<long>(std::clock() * 1000.0 / CLOCKS_PER_SEC); }

long WaitForProcessorClockTick() {
  long start = GetProcessorMilliseconds();
  long now;
  while ((now = GetProcessorMilliseconds()) == start) {
  }
  return now;
}
