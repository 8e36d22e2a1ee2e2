#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them all; each prints one line per figure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLO_BUILD_BENCH=ON -DVEXLO_BUILD_TESTS=OFF
cmake --build build/bench -j "$(nproc)"
for program in build/bench/bench/*_bench; do
  [[ -x "$program" ]] || continue
  if [[ -n "${1:-}" && "$program" != *"$1"* ]]; then continue; fi
  scripts/with-test-session.sh "$program"
done
