#!/usr/bin/env bash
# Installs what is missing, builds Vexlo and runs every test: the regular build, the same tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer, and the Win32 backend cross-built with mingw-w64 and run
# under wine, and every fuzz target for a few seconds. Warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test

jobs=$(nproc)
werror=(-DVEXLO_WERROR=ON)

echo "== code style"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== regular build"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${werror[@]}"
cmake --build build/test -j "$jobs"

echo "== sanitizer build"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXLO_SANITIZE=ON "${werror[@]}"
cmake --build build/asan -j "$jobs"

echo "== Win32 backend (mingw-w64)"
cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DVEXLO_WIN32_BACKEND_ONLY=ON \
  "${werror[@]}"
cmake --build build/win32 -j "$jobs"

echo "== tests"
# A suite that fails gets one more run (the X11 suites share one X server and a loaded machine has
# upset them now and then); a suite that fails twice fails the run, and the first failure stays in the log.
scripts/with-test-session.sh bash -c "
  set -e
  cd build/test && ctest --output-on-failure -j $jobs --repeat until-pass:2
"
scripts/with-test-session.sh bash -c "
  set -e
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  cd build/asan && ctest --output-on-failure -j $jobs -E server_pytest --repeat until-pass:2
"
winehome=$(mktemp -d)
export WINEPREFIX="$winehome/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Create the prefix once before the suites start side by side: several first starts at once race.
wineboot --init >/dev/null 2>&1 || true
wineserver -w || true
(cd build/win32 && ctest --output-on-failure -j "$jobs")
wineserver -k 2>/dev/null || true
rm -rf "$winehome"

echo "== fuzzing (a few seconds per target)"
scripts/fuzz.sh all 5
echo "== all tests passed"
