#!/usr/bin/env bash
# Starts the built workstation (build/bin/kavrel) with its arguments, e.g.
# "/debug" for expert mode. It runs in the data root ($KAVREL_DATA_ROOT, else
# ~/Kavrel), which holds pars/ and, as its current directory, params.bin and
# the display settings. Where no screen exists it runs on a virtual display
# (xvfb-run); QT_QPA_PLATFORM=offscreen runs it without any display. A
# protocol library put in place by scripts/put-protocol.sh, <data
# root>/Protocol/libNuvor.so, is loaded instead of the shipped build/bin/libNuvor.so.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=$top/build/bin/kavrel
[ -x "$bin" ] || { echo "build the workstation first: cmake --preset default && cmake --build --preset default"; exit 1; }
root=${KAVREL_DATA_ROOT:-$HOME/Kavrel}
mkdir -p "$root/pars"
export KAVREL_DATA_ROOT=$root
if [ -f "$root/Protocol/libNuvor.so" ]; then
    echo "Protocol library: $root/Protocol/libNuvor.so"
    export LD_LIBRARY_PATH=$root/Protocol${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
fi
cd "$root"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No screen: starting the workstation on a virtual display (xvfb-run)."
    exec xvfb-run -a "$bin" "$@"
fi
exec "$bin" "$@"
