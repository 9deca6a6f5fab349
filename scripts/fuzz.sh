#!/usr/bin/env bash
# Builds every fuzz target with clang's libFuzzer and runs each one for a
# number of seconds, a number of runs (executions), or whichever comes first.
# Usage: scripts/fuzz.sh [--runs N] [--only target[,target...]] [seconds]
#   scripts/fuzz.sh 60                 each target for 60 s
#   scripts/fuzz.sh --runs 1000000     each target for 10^6 runs, no time limit
#   scripts/fuzz.sh --runs 1000000 900 10^6 runs or 15 minutes, whichever first
# Without --runs the seconds default to 10. Each target's runs and seconds
# are printed as it ends. FUZZ_JOBS sets the build's parallel jobs.
#
# clang cannot turn UTF-8 sources into code page 1251 literals as g++ does, so
# the tree is first copied to build-fuzz/src with its C++ files converted to
# code page 1251; clang then keeps those bytes as they stand.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=
runs=
only=
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift 2 ;;
        --runs=*) runs=${1#--runs=}; shift ;;
        --only) only=$2; shift 2 ;;
        --only=*) only=${1#--only=}; shift ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) seconds=$1; shift ;;
    esac
done
if [ -z "$seconds" ]; then
    if [ -n "$runs" ]; then seconds=0; else seconds=10; fi
fi
limits=(-max_total_time="$seconds")
[ -n "$runs" ] && limits+=(-runs="$runs")
top=$PWD
out=$top/build-fuzz
rm -rf "$out/src"
mkdir -p "$out/src"
git ls-files -co --exclude-standard -z | while IFS= read -r -d '' f; do
    mkdir -p "$out/src/$(dirname "$f")"
    case "$f" in
        *.cpp|*.h|*.cc|*.hpp|*.inc) iconv -c -f UTF-8 -t CP1251 "$f" > "$out/src/$f" ;;
        *) cp -p "$f" "$out/src/$f" ;;
    esac
done
cmake -S "$out/src" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DKAVREL_FUZZ=ON -DKAVREL_SOURCE_IS_CP1251=ON >/dev/null
cmake --build "$out/build" -j "${FUZZ_JOBS:-$(nproc)}"
# Targets that parse files write each input to a file in a temporary folder;
# on a disk every such write can wait for the disk, in memory it does not.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
status=0
while IFS='|' read -r name corpus; do
    [ -n "$name" ] || continue
    if [ -n "$only" ] && [[ ",$only," != *",$name,"* ]]; then continue; fi
    work=$(mktemp -d)
    seeds=()
    [ -n "$corpus" ] && [ -d "$corpus" ] && seeds=("$corpus")
    echo "fuzzing $name (${runs:-any number of} runs, ${seconds}s at most; 0 = no limit)"
    if ! "$out/build/bin/$name" "${limits[@]}" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=0 "$work" "${seeds[@]}" > "$work.log" 2>&1; then
        tail -50 "$work.log"
        echo "FUZZ FAILURE: $name"
        status=1
    fi
    grep -ao 'Done [0-9]* runs in [0-9]* second(s)' "$work.log" | tail -1 | sed "s/^Done /$name: /" || true
    rm -rf "$work" "$work.log"
done < "$out/build/fuzzers.txt"
exit $status
