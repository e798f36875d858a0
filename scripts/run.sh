#!/usr/bin/env bash
# Installs what is missing, builds, and runs Tessaro with its local service; where there is no
# display, runs the service alone in local mode.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/bin/Tessaro
fi
exec build/bin/tessaro-service -local
