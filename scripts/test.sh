#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
# The build compiles sources in batches; each must also compile on its own. The check needs no
# build (about a minute when the list of sources that passed is current), so a source that
# needs its batch fails the run before the build.
scripts/compile-alone-test.sh
scripts/compile-alone.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 300
