#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop host on the embedded SQLite database in
# the user's data folder (created on first start). Arguments pass on to zelhost.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target zelhost
exec build/bin/zelhost "$@"
