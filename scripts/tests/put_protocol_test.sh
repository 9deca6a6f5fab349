#!/usr/bin/env bash
# scripts/put-protocol.sh takes only the name of a library that the
# translator filed in the data root's Alg/: a name that reaches outside it,
# an empty name, or one with no file behind it is refused with a message,
# and the protocol in place stays as it was.
# Usage: put_protocol_test.sh <source dir> <a protocol library>
set -uo pipefail
top=$1
library=$2
work=$(mktemp -d /tmp/kavrel-put-protocol-XXXXXX)
trap 'rm -rf "$work"' EXIT
root=$work/root
export KAVREL_DATA_ROOT=$root
failures=0
check() {
    if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
put() { bash "$top/scripts/put-protocol.sh" "$@" >"$work/put.log" 2>&1; }
said() { grep -q "$1" "$work/put.log"; }

mkdir -p "$root/Alg/sub" "$root/Alg/folder.so" "$root/elsewhere" "$work/outside"
cp "$library" "$root/Alg/rdsv.so"
cp "$library" "$root/Alg/sub/inner.so"
cp "$library" "$root/elsewhere/evil.so"
cp "$library" "$work/outside/evil.so"
ln -s "$work/outside/evil.so" "$root/Alg/link.so"
check "a library filed in Alg/ is put in place" \
    "put rdsv && cmp -s '$root/Alg/rdsv.so' '$root/Protocol/libNuvor.so'"
cp "$root/Protocol/libNuvor.so" "$work/in-place.so"
echo "in place" >>"$work/in-place.so"
cp "$work/in-place.so" "$root/Protocol/libNuvor.so"

for name in ../elsewhere/evil ../../outside/evil "$work/outside/evil" sub/inner ./rdsv /rdsv; do
    check "'$name' (with a /) is refused with a message" "! put '$name' && said 'NAME'"
done
check "an empty name is refused with a message" "! put '' && said 'NAME'"
check "a name without a file in Alg/ is refused with a message" "! put missing && said 'no protocol library'"
check "a folder in Alg/ is refused" "! put folder && said 'no protocol library'"
check "a link in Alg/ to a library outside it is refused" "! put link && said 'outside'"
check "the protocol in place stays" "cmp -s '$work/in-place.so' '$root/Protocol/libNuvor.so'"
check "nothing else was put in place" "[ \$(ls '$root/Protocol' | wc -l) -eq 1 ]"

if [ $failures -ne 0 ]; then
    cat "$work/put.log"
    exit 1
fi
