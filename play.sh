#!/usr/bin/env bash
# Installs what is missing, builds Vornexa and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"
if [ -x build/release/game/vornexa ]; then
  exec build/release/game/vornexa "$@"
fi
echo "Built the ymmusic library (build/release/ymmusic/libymmusic.so) and ymtool (build/release/ymtool/ymtool); the game itself is not built yet."
