#!/usr/bin/env bash
# Puts a protocol library that the translator filed, <data root>/Alg/NAME.so,
# in place as the workstation's protocol: <data root>/Protocol/libNuvor.so, which
# scripts/start-workstation.sh has the workstation load instead of the
# shipped build/bin/libNuvor.so. A library already in place is kept beside it
# as libNuvor.so.<date-time>. Removing <data root>/Protocol/libNuvor.so brings the
# shipped protocol back.
# Usage: bash scripts/put-protocol.sh NAME
set -euo pipefail
usage="usage: $0 NAME   (puts <data root>/Alg/NAME.so in place as the workstation's protocol)"
if [ $# -ne 1 ]; then
    echo "$usage" >&2
    exit 2
fi
# Only a library that the translator filed in Alg/ is put in place: NAME is
# a file name there, never a path to somewhere else.
case "$1" in
    "" | */*)
        echo "NAME is the name of a library in <data root>/Alg/, without its .so and without '/': '$1' is none" >&2
        echo "$usage" >&2
        exit 2
        ;;
esac
root=${KAVREL_DATA_ROOT:-$HOME/Kavrel}
root=${root%/}
library=$root/Alg/$1.so
if [ ! -f "$library" ]; then
    echo "no protocol library $library: build it with the translator first (scripts/start-translator.sh)" >&2
    exit 1
fi
# A link in Alg/ may lead elsewhere; what it leads to must lie in Alg/ too.
folder=$(realpath -e "$root/Alg")
resolved=$(realpath -e "$library")
if [ "$(dirname "$resolved")" != "$folder" ]; then
    echo "$library leads outside $root/Alg/ (to $resolved): put the library itself in Alg/" >&2
    exit 1
fi
# The workstation cannot start with a library that lacks its three imports.
exports=$(nm -D --defined-only "$library" 2>/dev/null | awk '{print $NF}' || true)
for name in GetAlgName SetAddData vkhod; do
    if ! grep -qx "$name" <<<"$exports"; then
        echo "$library is no protocol library: it does not export $name"
        exit 1
    fi
done
mkdir -p "$root/Protocol"
target=$root/Protocol/libNuvor.so
if [ -e "$target" ]; then
    kept=$target.$(date +%Y%m%d-%H%M%S)
    mv "$target" "$kept"
    echo "kept the protocol that was in place as $kept"
fi
cp "$library" "$target.new"
mv "$target.new" "$target"
echo "the workstation's protocol is now $library (as $target)"
