#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest (with a throwaway
# PostgreSQL server for the cloud-mode tests).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh
bash scripts/build.sh
cd build
../scripts/with-postgres.sh ctest --output-on-failure --parallel "$(nproc)" --timeout 600
