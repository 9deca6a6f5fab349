#!/usr/bin/env bash
# Builds and runs the tests. Usage: scripts/test.sh [default|asan|tsan]
#   default  every test, g++ RelWithDebInfo (build/)
#   asan     every test under AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/)
#   tsan     the tests labelled "tsan" under ThreadSanitizer (build-tsan/)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
jobs=$(nproc)
cmake --preset "$preset" -G Ninja >/dev/null
cmake --build --preset "$preset" -j "$jobs"
labels=()
[ "$preset" = tsan ] && labels=(-L tsan)
ctest --preset "$preset" -j "$jobs" "${labels[@]}"
