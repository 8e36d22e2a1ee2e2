#!/usr/bin/env bash
# Builds Vexlo and starts it in local mode (no account needed). Installs the build dependencies first
# when they are missing. Extra arguments go to the program (for example --background).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLO_BUILD_TESTS=OFF
cmake --build build/release --target vexlo
exec build/release/src/app/vexlo "$@"
