#!/usr/bin/env bash
# The main job: installs what is needed, builds, and starts the workstation
# with the shipped protocol, a simulated bedside monitor on a pseudo-terminal
# and simulated infusion pumps (AITECS on a pseudo-terminal, CAN on a
# simulated bus). Where no screen exists it runs on a virtual display (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${KAVREL_SKIP_INSTALL:-}" = 1 ] || bash scripts/install-deps.sh
cmake --preset default -G Ninja >/dev/null
cmake --build --preset default -j "$(nproc)"
exec bash scripts/with-monitor-sim.sh bash scripts/with-pump-sims.sh bash scripts/start-workstation.sh "$@"
