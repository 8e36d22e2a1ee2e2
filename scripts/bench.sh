#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them all; each prints one line per figure, as a ratio to
# a reference measured in the same run where there is one. Every program runs twice: on all cores, and
# pinned to two cores (taskset -c 0,1), the machine the goals are set for.
#   scripts/bench.sh            everything
#   scripts/bench.sh NAME       only the benchmarks whose name contains NAME ("server": the service)
#   VEXLO_BENCH_PINNED=0        skip the pinned runs
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
# The reference service's benchmark is a Python program (loopback only, bounded phases).
if [[ -z "${1:-}" || "server_bench" == *"$1"* ]]; then
  run_server_bench=1
else
  run_server_bench=0
fi
if [[ "${1:-}" == "server" ]]; then
  exec /usr/bin/python3 bench/server_bench.py
fi
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLO_BUILD_BENCH=ON -DVEXLO_BUILD_TESTS=OFF
# A benchmark that no longer builds is reported and skipped; the others still run.
cmake --build build/bench -j "$(nproc)" -- -k 0 || echo "# some benchmarks did not build"
for program in build/bench/bench/*_bench; do
  [[ -x "$program" ]] || continue
  if [[ -n "${1:-}" && "$program" != *"$1"* ]]; then continue; fi
  scripts/with-test-session.sh "$program"
  if [[ "${VEXLO_BENCH_PINNED:-1}" != 0 ]] && command -v taskset >/dev/null; then
    echo "# $(basename "$program") pinned to 2 cores (taskset -c 0,1)"
    taskset -c 0,1 scripts/with-test-session.sh "$program"
  fi
done
if [[ $run_server_bench -eq 1 ]]; then
  /usr/bin/python3 bench/server_bench.py
fi
