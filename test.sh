#!/usr/bin/env bash
# Builds and runs every test: a Release build, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, a bounded fuzzing run of the readers of
# outside text, then a short match of complete games under a real xboard front end.
# Fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh pgn-extract  # pgn-extract checks the PGN the engine writes
# A browser and pdflatex check the HTML and LaTeX annotations; without them those checks skip.
scripts/deps.sh chromium texlive-latex-base texlive-fonts-recommended ||
  echo "=== chromium or pdflatex missing: the HTML and LaTeX annotation checks will be skipped"
# The front end and an opponent for the match; without them the match is skipped.
scripts/deps.sh xboard xvfb xauth phalanx || echo "=== front-end packages missing: the xboard match will be skipped"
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

# The readers of outside text (FEN, moves, PGN) under ASan+UBSan with clang's libFuzzer,
# the three targets side by side for TAVROK_FUZZ_SECONDS (default 20) each; skipped when
# clang or its fuzzing runtime cannot be installed.
if scripts/deps.sh clang && scripts/deps.sh "libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev"; then
  echo "=== fuzz build (clang, ASan+UBSan)"
  CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVROK_FUZZ=ON -DTAVROK_TESTS=OFF \
    -DTAVROK_BENCH=OFF >/dev/null
  cmake --build build/fuzz -j"$jobs" --target tavrok_fuzz_fen tavrok_fuzz_move tavrok_fuzz_pgn
  echo "=== fuzz for ${TAVROK_FUZZ_SECONDS:-20} s a target"
  targets=(fen move pgn)
  pids=()
  for target in "${targets[@]}"; do
    mkdir -p "build/fuzz/corpus/$target"
    build/fuzz/tests/fuzz/tavrok_fuzz_$target -max_total_time="${TAVROK_FUZZ_SECONDS:-20}" \
      -artifact_prefix="build/fuzz/$target-" "build/fuzz/corpus/$target" "tests/fuzz/seeds/$target" \
      >"build/fuzz/$target.log" 2>&1 &
    pids+=($!)
  done
  status=0
  for i in "${!targets[@]}"; do
    wait "${pids[$i]}" || { status=1; tail -n 40 "build/fuzz/${targets[$i]}.log"; }
  done
  [ "$status" -eq 0 ] || { echo "=== a fuzz target failed (inputs in build/fuzz)"; exit 1; }
  for target in "${targets[@]}"; do echo "$target: $(grep -h '^Done' "build/fuzz/$target.log")"; done
else
  echo "=== clang or its fuzzing runtime missing: fuzzing skipped"
fi

# Complete games under xboard, with and without pondering: no illegal move, time
# forfeit or crash may end any of them (bench/match exits 2 when xboard cannot run).
match_jobs=$((jobs / 2))  # two cores a game
[ "$match_jobs" -gt 4 ] && match_jobs=4
[ "$match_jobs" -lt 1 ] && match_jobs=1
for ponder in "" -noponder; do
  echo "=== xboard match ${ponder:-with pondering}"
  status=0
  bench/match -n 4 -j "$match_jobs" -tc 0:10 -inc 0.1 $ponder -engine build/release/tavrok -check || status=$?
  if [ "$status" -eq 2 ]; then
    echo "=== xboard cannot run here: match skipped"
    break
  fi
  [ "$status" -eq 0 ] || exit "$status"
done
