#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest (with a throwaway
# PostgreSQL server for the cloud-mode tests). At the end, also when a step fails, it prints the
# time each step took, so that every run shows where its time goes.
set -euo pipefail
cd "$(dirname "$0")/.."

times=()
printTimes() {
    local rc=$?
    if ((${#times[@]})); then
        echo "Time per step (exit code $rc):"
        printf '  %s\n' "${times[@]}"
    fi
}
trap printTimes EXIT

# timed <name> <command...>: runs the command and notes its wall-clock time under the name.
timed() {
    local name=$1 start=$SECONDS rc=0
    shift
    "$@" || rc=$?
    local spent=$((SECONDS - start))
    times+=("$(printf '%-8s %3d:%02d' "$name" $((spent / 60)) $((spent % 60)))")
    return "$rc"
}

timed install bash scripts/install-deps.sh
timed format bash scripts/check-format.sh
timed build bash scripts/build.sh
cd build
timed tests ../scripts/with-postgres.sh ctest --output-on-failure --parallel "$(nproc)" --timeout 600
