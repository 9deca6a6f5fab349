#!/usr/bin/env bash
# Runs a command beside the bedside-monitor simulator: the simulator speaks on
# a new pseudo-terminal, which is mapped as COM1 (KAVREL_COM1) for the
# command; the simulator ends with the command.
# Usage: scripts/with-monitor-sim.sh COMMAND [ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
sim=build/bin/monitor-sim
if [ ! -x "$sim" ]; then
    exec "$@"
fi
dir=$(mktemp -d)
port="$dir/com1"
"$sim" --link "$port" > "$dir/sim.out" &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 50); do [ -e "$port" ] && break; sleep 0.1; done
export KAVREL_COM1="$port"
echo "Bedside-monitor simulator on $(cat "$dir/sim.out") (COM1); connect with Ctrl+F in the workstation."
"$@"
