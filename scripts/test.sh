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
# On CI each failed test gets one more run; the log shows its first failure,
# and its last line names every test that needed that second run.
if [ "${CI:-}" != true ]; then
    ctest --preset "$preset" -j "$jobs" "${args[@]}"
    exit
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
ctest --preset "$preset" -j "$jobs" "${args[@]}" --repeat until-pass:2 2>&1 | tee "$log" || status=$?
# ctest prints one line per run of a test: "... Test #12: Name ....   Passed"
# or "... Test #12: Name ....***Failed" (or ***Timeout, ***Exception: ...);
# a skipped test ("***Skipped") is no failure and gets no second run.
awk '
    /Test +#[0-9]+: / && !/\*\*\*Skipped|Disabled/ {
        line = $0
        sub(/^.*Test +#[0-9]+: /, "", line)
        split(line, words, " ")
        name = words[1]
        if (line ~ /\*\*\*/) { if (!(name in failed)) { failed[name] = 1; order[++n] = name } }
        else if (line ~ / Passed /) passed[name] = 1
    }
    END {
        text = ""
        for (i = 1; i <= n; ++i)
            text = text (i > 1 ? ", " : "") order[i] (order[i] in passed ? " (passed on it)" : " (failed again)")
        printf "Tests that needed a second run (%s): %s\n", preset, n ? text : "none"
    }' preset="$preset" "$log"
exit "$status"
