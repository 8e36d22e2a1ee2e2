#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, AddressSanitizer, UndefinedBehaviorSanitizer) and runs them.
#   scripts/fuzz.sh                 every target for 60 s
#   scripts/fuzz.sh TARGET [SECONDS] one target (names: build/fuzz/fuzz_targets.txt, folders of fuzz/corpus)
#   scripts/fuzz.sh all SECONDS      every target for SECONDS each
# New inputs go to build/fuzz/work/<target>/, never into the seed corpus; a crash, leak or hang stops the
# run with the failing input in build/fuzz/artifacts/. Add it to fuzz/corpus/<target>/ with the fix.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-all}
seconds=${2:-60}
jobs=$(nproc)

CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXLO_FUZZ=ON \
  -DVEXLO_BUILD_TESTS=OFF >/dev/null
cmake --build build/fuzz -j "$jobs"

if [[ "$target" == all ]]; then
  mapfile -t targets <build/fuzz/fuzz_targets.txt
else
  targets=("$target")
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build/fuzz/artifacts
for name in "${targets[@]}"; do
  work=build/fuzz/work/$name
  mkdir -p "$work" fuzz/corpus/"$name"
  echo "== fuzz_$name for ${seconds}s"
  build/fuzz/fuzz/fuzz_"$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/"$name"- "$work" fuzz/corpus/"$name" \
    2>build/fuzz/"$name".log || {
    tail -40 build/fuzz/"$name".log
    echo "fuzz_$name failed; see build/fuzz/$name.log and build/fuzz/artifacts/" >&2
    exit 1
  }
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' build/fuzz/"$name".log | tr '\n' ' '
  echo
done
