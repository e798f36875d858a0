#!/usr/bin/env bash
# Installs every Debian package that Tessaro and tessaro-service need to build, run and test.
# Safe to run again: packages that are already installed are skipped.
set -euo pipefail

packages=(
    # Build tools
    cmake ninja-build ccache g++ clang clang-format pkg-config
    # Qt 5 and the QML modules the interface loads
    qtbase5-dev qtdeclarative5-dev qtdeclarative5-private-dev qml-module-qtquick2
    qml-module-qtquick-window2
    qml-module-qtquick-layouts qml-module-qtquick-controls qml-module-qtquick-extras
    qml-module-qtquick-dialogs qml-module-qt-labs-settings qml-module-qt-labs-folderlistmodel
    qml-module-qtgraphicaleffects qml-module-qttest libqt5websockets5-dev libqt5xmlpatterns5-dev
    libqt5svg5-dev libqt5sql5-sqlite qtwebengine5-dev qttools5-dev-tools
    # Application libraries
    libpoco-dev libgumbo-dev libxml2-dev libxml2-utils
    # Import: Qt's zip writer (private API) for DOCX packages, zlib to inflate archives within
    # bounds, libcsv for CSV files
    qtbase5-private-dev zlib1g-dev libcsv-dev
    # Service libraries
    libboost1.81-dev libboost-system1.81-dev libboost-json1.81-dev libssl-dev
    libsqlite3-dev sqlite3 libpq-dev libpqxx-dev uuid-dev
    # Tests and tools (openssl makes the test certificates; libxcb1-dev lets bench_startup watch
    # the X server)
    libgtest-dev postgresql xvfb xauth poppler-utils openssl libxcb1-dev
    # DOCX packages written by another program for the import tests
    python3-docx
    # Data and fonts
    wordnet-base fonts-lato fonts-open-sans
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages (run as root to install): ${missing[*]}" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Node.js ships with these machines; Debian's nodejs only where it is missing.
if ! command -v node >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends nodejs
fi

# graphql-js, the reference implementation that the conformance test and bench_graphql use (pinned by
# bench/graphql/package-lock.json).
bench_graphql_dir="$(cd "$(dirname "$0")/.." && pwd)/bench/graphql"
if command -v npm >/dev/null 2>&1 && [ ! -d "$bench_graphql_dir/node_modules/graphql" ]; then
    (cd "$bench_graphql_dir" && npm ci --no-audit --no-fund --loglevel=error) \
        || echo "graphql-js could not be installed: graphql_conformance will fail" >&2
fi

# The report and word-cloud pages' libraries and esbuild, which packs docx-bundle.js (pinned by
# app/resources/web/package-lock.json; the build leaves the two bundles out without them).
report_web_dir="$(cd "$(dirname "$0")/.." && pwd)/app/resources/web"
if command -v npm >/dev/null 2>&1 && [ ! -x "$report_web_dir/node_modules/.bin/esbuild" ]; then
    (cd "$report_web_dir" && npm ci --no-audit --no-fund --loglevel=error) \
        || echo "The report page's libraries could not be installed: the report bundles are left out" >&2
fi
