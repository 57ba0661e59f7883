#!/usr/bin/env bash
# Builds the program and starts it on the simulated desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target quorbelle
exec build/quorbelle "$@"
