#!/usr/bin/env bash
# Installs what is missing, builds the Release build and makes the Debian
# packages vornexa, libymmusic1, libymmusic-dev and ymtool from it in
# build/release/packages/ (install them with: sudo apt install ./build/release/packages/*.deb).
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh dpkg-dev file
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target package
