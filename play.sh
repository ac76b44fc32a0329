#!/usr/bin/env bash
# Installs what building and playing need, builds the game alone (not the
# tests, benchmarks or other programs) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target vornexa
exec build/release/game/vornexa "$@"
