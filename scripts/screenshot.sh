#!/usr/bin/env bash
# Renders the workstation's main window offscreen into a PNG file, as it
# opens on a fresh start, showing sample vital values, curves, patient lines
# and messages. Usage: scripts/screenshot.sh [file.png] [width height]
# (default kavrel-main-window.png in the current directory). It builds the
# window in a scratch folder and data root, so no settings file is touched.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-kavrel-main-window.png}
case "$out" in /*) ;; *) out=$PWD/$out ;; esac
shift || true
tool=$top/build/bin/kavrel_screenshot
[ -x "$tool" ] || (cd "$top" && cmake --build --preset default --target kavrel_screenshot -j4 >/dev/null)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/pars"
(cd "$scratch" && QT_QPA_PLATFORM=offscreen KAVREL_DATA_ROOT="$scratch" "$tool" "$out" "$@")
echo "wrote $out"
