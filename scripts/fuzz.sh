#!/usr/bin/env bash
# Builds every fuzz target with clang's libFuzzer and runs each for a while.
# Usage: scripts/fuzz.sh [seconds per target, default 10]
#
# clang cannot turn UTF-8 sources into code page 1251 literals as g++ does, so
# the tree is first copied to build-fuzz/src with its C++ files converted to
# code page 1251; clang then keeps those bytes as they stand.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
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
cmake --build "$out/build" -j "$(nproc)"
status=0
while IFS='|' read -r name corpus; do
    [ -n "$name" ] || continue
    work=$(mktemp -d)
    seeds=()
    [ -n "$corpus" ] && [ -d "$corpus" ] && seeds=("$corpus")
    echo "fuzzing $name for ${seconds}s"
    if ! "$out/build/bin/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=0 "$work" "${seeds[@]}" > "$work.log" 2>&1; then
        tail -50 "$work.log"
        echo "FUZZ FAILURE: $name"
        status=1
    fi
    rm -rf "$work" "$work.log"
done < "$out/build/fuzzers.txt"
exit $status
