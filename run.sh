#!/usr/bin/env bash
# Builds Tavrok (Release) and starts it; arguments go to the engine.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTAVROK_TESTS=OFF -DTAVROK_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target tavrok >/dev/null
exec build/release/tavrok "$@"
