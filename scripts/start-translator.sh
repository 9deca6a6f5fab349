#!/usr/bin/env bash
# Starts the built translator Volpra (build/bin/volpra). It runs in the data
# root ($KAVREL_DATA_ROOT, else ~/Kavrel), its current directory, where
# "DO IT" builds each protocol library in the build folder Brevix/ (a copy of
# build/Brevix, refreshed here when the build's files are newer) and files it
# as Alg/<library name>.so. When the data root's ЛУРМ/ folder is empty, the
# shipped protocol's text goes there as a first text to try. Where no screen
# exists it runs on a virtual display (xvfb-run); QT_QPA_PLATFORM=offscreen
# runs it without any display.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=$top/build/bin/volpra
brevix=$top/build/Brevix
if [ ! -x "$bin" ] || [ ! -f "$brevix/r.sh" ]; then
    echo "build the translator first: cmake --preset default && cmake --build --preset default"
    exit 1
fi
root=${KAVREL_DATA_ROOT:-$HOME/Kavrel}
root=${root%/}
mkdir -p "$root/Brevix" "$root/ЛУРМ"
for file in "$brevix"/*; do
    [ -f "$file" ] || continue
    copy=$root/Brevix/$(basename "$file")
    if [ ! -e "$copy" ] || [ "$file" -nt "$copy" ]; then
        cp -p "$file" "$copy"
    fi
done
if [ -z "$(ls -A "$root/ЛУРМ")" ]; then
    cp "$top/protocol-library/protocols/rdsv.txt" "$root/ЛУРМ/rdsv.txt"
fi
export KAVREL_DATA_ROOT=$root
cd "$root"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No screen: starting the translator on a virtual display (xvfb-run)."
    exec xvfb-run -a "$bin" "$@"
fi
exec "$bin" "$@"
