#!/usr/bin/env bash
# Renders an excerpt of a song with ymtool in both output modes and draws
# their spectrograms side by side: exact on the left, band-limited on the
# right.
#   tools/spectrogram/song-spectrogram.sh BUILD_DIR [SONG [OUT.png [SEEK_MS [SECONDS]]]]
# Without arguments after the build folder: the first 20 s of the game's song
# into docs/spectrogram.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:?usage: song-spectrogram.sh BUILD_DIR [SONG [OUT.png [SEEK_MS [SECONDS]]]]}
song=${2:-$root/game/assets/song.ym}
out=${3:-$root/docs/spectrogram.png}
seek=${4:-0}
seconds=${5:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/ymtool/ymtool" render "$song" -o "$work/exact.raw" --seek "$seek" --seconds "$seconds"
"$build/ymtool/ymtool" render "$song" -o "$work/band.raw" --seek "$seek" --seconds "$seconds" --hq --dither none
"$build/tools/spectrogram/spectrogram" "$work/exact.raw" "$work/band.raw" "$out"
