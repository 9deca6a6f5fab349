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
args=()
[ "$preset" = tsan ] && args+=(-L tsan)
# On a loaded CI machine a timing test may miss its window once; CI gives each
# failed test one more run, and the log still shows the first failure.
[ "${CI:-}" = true ] && args+=(--repeat until-pass:2)
ctest --preset "$preset" -j "$jobs" "${args[@]}"
