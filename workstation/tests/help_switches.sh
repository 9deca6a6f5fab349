#!/usr/bin/env bash
# The help switches of the programs, as typed on a terminal: each prints its
# usage on standard output and ends with code 0. The workstation, asked with
# /? or --help where no screen shows its usage box (the offscreen platform,
# or no display at all), prints the usage and ends instead of waiting on a
# box that no one can see; an unknown switch still is no help.
# Usage: help_switches.sh BIN_DIR
set -uo pipefail
bin=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
# expect_usage TEXT COMMAND...: ends within 20 s with 0, TEXT on stdout.
expect_usage() {
    local text=$1; shift
    timeout 20 "$@" >"$work/out" 2>"$work/err" </dev/null
    local status=$?
    if [ "$status" -ne 0 ] || ! grep -qF -- "$text" "$work/out"; then
        echo "FAILED: $* ended with $status, stdout:"; cat "$work/out"; echo "stderr:"; tail -5 "$work/err"
        failed=1
    fi
}
for sim in monitor-sim aitecs-pump-sim can-pump-sim command-sender; do
    expect_usage "usage: $sim" "$bin/$sim" --help
done
mkdir -p "$work/root/pars"
for switch in /? --help -h /help; do
    expect_usage "Call:" env -C "$work/root" KAVREL_DATA_ROOT="$work/root" QT_QPA_PLATFORM=offscreen "$bin/kavrel" "$switch"
    expect_usage "в экспертном режиме" env -u DISPLAY -u WAYLAND_DISPLAY -C "$work/root" KAVREL_DATA_ROOT="$work/root" \
        "$bin/kavrel" "$switch"
done
# /debug before it is taken; /x before it is refused first (its box waits,
# so it is not run here).
expect_usage "Call:" env -C "$work/root" KAVREL_DATA_ROOT="$work/root" QT_QPA_PLATFORM=offscreen "$bin/kavrel" /debug --help
[ "$failed" -eq 0 ] && echo "help switches passed"
exit "$failed"
