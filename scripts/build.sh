#!/usr/bin/env bash
# Configures and builds everything into build/ (programs in build/bin).
# BUILD_JOBS limits the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" >/dev/null
cmake --build build --parallel "${BUILD_JOBS:-$(nproc)}"
