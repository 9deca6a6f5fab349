#!/usr/bin/env bash
# Runs a command beside the two pump simulators: the AITECS pumps speak on a
# new pseudo-terminal, which is mapped as COM2 (KAVREL_COM2); the CAN pumps
# host a simulated CAN bus, which KAVREL_CAN names for the command unless it
# already names an adapter. The simulators end with the command.
# Usage: scripts/with-pump-sims.sh COMMAND [ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
aitecs=build/bin/aitecs-pump-sim
can=build/bin/can-pump-sim
if [ ! -x "$aitecs" ] || [ ! -x "$can" ]; then
    exec "$@"
fi
dir=$(mktemp -d)
port="$dir/com2"
bus="$dir/can-bus"
"$aitecs" --link "$port" > "$dir/aitecs.out" &
aitecs_pid=$!
pids="$aitecs_pid"
if [ -z "${KAVREL_CAN:-}" ]; then
    "$can" --bus "$bus" > "$dir/can.out" &
    pids="$pids $!"
    export KAVREL_CAN="sim:$bus"
fi
trap 'kill $pids 2>/dev/null; wait $pids 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 50); do
    ready=1
    [ -e "$port" ] || ready=0
    if [ "$KAVREL_CAN" = "sim:$bus" ] && [ ! -S "$bus" ]; then ready=0; fi
    [ "$ready" = 1 ] && break
    sleep 0.1
done
export KAVREL_COM2="$port"
echo "AITECS pump simulator on $(cat "$dir/aitecs.out") (COM2); CAN pumps on KAVREL_CAN=$KAVREL_CAN."
echo "Pick the pump kind under Установки -> Параметры, then link with Ctrl+G."
"$@"
