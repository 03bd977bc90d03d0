#!/usr/bin/env bash
# Builds and runs every test: a Release build, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer. Fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh pgn-extract  # pgn-extract checks the PGN the engine writes
jobs=$(nproc)
for variant in release sanitize; do
  if [ "$variant" = release ]; then
    flags=(-DCMAKE_BUILD_TYPE=Release)
  else
    flags=(-DCMAKE_BUILD_TYPE=Debug -DTAVROK_SANITIZE=ON -DTAVROK_BENCH=OFF)
  fi
  echo "=== $variant build"
  cmake -S . -B "build/$variant" "${flags[@]}" >/dev/null
  cmake --build "build/$variant" -j"$jobs"
  echo "=== $variant tests"
  ASAN_OPTIONS=detect_leaks=0 ctest --test-dir "build/$variant" -j"$jobs" --output-on-failure
done
