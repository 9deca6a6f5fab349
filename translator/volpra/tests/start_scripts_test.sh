#!/usr/bin/env bash
# The README's path for a protocol author, through its scripts on a fresh
# data root: scripts/start-translator.sh prepares the data root (the build
# folder Brevix/, refreshed when the build's is newer; the shipped text in an
# empty ЛУРМ/) and starts the translator; scripts/put-protocol.sh puts a
# filed library in place; scripts/start-workstation.sh then runs the
# workstation on it. Usage: start_scripts_test.sh <source dir> <build dir>
set -uo pipefail
top=$1
build=$2
work=$(mktemp -d /tmp/kavrel-scripts-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
root=$work/root
export KAVREL_DATA_ROOT=$root QT_QPA_PLATFORM=offscreen
failures=0
check() {
    if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
# Waits up to 20 s for a condition.
wait_for() {
    for _ in $(seq 200); do eval "$1" && return 0; sleep 0.1; done
    return 1
}

bash "$top/scripts/start-translator.sh" >"$work/volpra.log" 2>&1 &
translator=$!
check "the translator runs in the data root" \
    "wait_for '[ -d \"$root/ENUMS/ORGAN\" ] && [ \"\$(readlink /proc/$translator/cwd)\" = \"$root\" ]'"
for name in r.sh stdafx.h libbrevix.a; do
    check "Brevix/$name is the build's" "cmp -s '$build/Brevix/$name' '$root/Brevix/$name'"
done
check "the shipped text is in ЛУРМ/" "cmp -s '$top/protocol-library/protocols/rdsv.txt' '$root/ЛУРМ/rdsv.txt'"
check "the translator made its data folders" "[ -d '$root/Logs' ] && [ -f '$root/ENUMS/ORGAN/organs.txt' ]"
kill $translator; wait $translator 2>/dev/null

# A second start: an older copy is refreshed, a newer one stays, and ЛУРМ/
# with a text of the author's gets nothing.
touch -d '2001-01-01' "$root/Brevix/r.sh"
echo "// the author's copy" >>"$root/Brevix/stdafx.h"
touch -d '2099-01-01' "$root/Brevix/stdafx.h"
rm "$root/ЛУРМ/rdsv.txt"
echo "//мой" >"$root/ЛУРМ/mine.txt"
bash "$top/scripts/start-translator.sh" >"$work/volpra2.log" 2>&1 &
translator=$!
wait_for "[ -d /proc/$translator ] && [ \"\$(readlink /proc/$translator/cwd)\" = \"$root\" ]"
check "an older r.sh is refreshed" "cmp -s '$build/Brevix/r.sh' '$root/Brevix/r.sh'"
check "a newer stdafx.h stays" "grep -q \"the author's copy\" '$root/Brevix/stdafx.h'"
check "a ЛУРМ/ with texts gets nothing" "[ ! -e '$root/ЛУРМ/rdsv.txt' ]"
kill $translator; wait $translator 2>/dev/null

# A filed library (here the build's own protocol library stands in for what
# the translator files) put in place, twice: the first one is kept.
mkdir -p "$root/Alg"
cp "$build/bin/libNuvor.so" "$root/Alg/rdsv.so"
check "put-protocol puts the library in place" \
    "bash '$top/scripts/put-protocol.sh' rdsv >'$work/put.log' && cmp -s '$root/Alg/rdsv.so' '$root/Protocol/libNuvor.so'"
check "a second put keeps the first" \
    "bash '$top/scripts/put-protocol.sh' rdsv >>'$work/put.log' && [ \$(ls '$root/Protocol' | grep -c '^libNuvor.so.') -eq 1 ]"
check "a missing library is refused" "! bash '$top/scripts/put-protocol.sh' missing >>'$work/put.log' 2>&1"
echo "not a library" >"$root/Alg/text.so"
check "a file that is no protocol library is refused" \
    "! bash '$top/scripts/put-protocol.sh' text >>'$work/put.log' 2>&1 && cmp -s '$root/Alg/rdsv.so' '$root/Protocol/libNuvor.so'"

bash "$top/scripts/start-workstation.sh" >"$work/kavrel.log" 2>&1 &
script=$!
# The script stays, to start the workstation again should it fail; the
# workstation is its child.
check "the workstation loads the library put in place" \
    "wait_for 'grep -q \"$root/Protocol/libNuvor.so\" /proc/\$(pgrep -P $script -x kavrel)/maps 2>/dev/null'"
kill $script; wait $script 2>/dev/null

if [ $failures -ne 0 ]; then
    for log in "$work"/*.log; do echo "== $log"; cat "$log"; done
    exit 1
fi
