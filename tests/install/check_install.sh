#!/usr/bin/env bash
# check_install.sh BUILD_DIR PREFIX CLIENT_SOURCE
# Installs into PREFIX, checks the files and the exported symbols, and builds
# and runs the client through pkg-config and through find_package.
set -euo pipefail
build=$1 prefix=$2 client=$3
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in include/ymmusic/ymMusic.h include/ymmusic/ymTypes.h include/ymmusic/ymVersion.h lib/libymmusic.so \
            lib/pkgconfig/ymmusic.pc lib/cmake/ymmusic/ymmusicConfig.cmake lib/cmake/ymmusic/ymmusicConfigVersion.cmake \
            bin/ymtool share/man/man1/ymtool.1 share/bash-completion/completions/ymtool; do
  [ -e "$prefix/$file" ] || { echo "missing after install: $file"; exit 1; }
done
# The shared library's SONAME follows the major version; the installed tool
# runs with the installed library.
major=$(sed -n 's/^#define YMMUSIC_VERSION_MAJOR //p' "$prefix/include/ymmusic/ymVersion.h")
objdump -p "$prefix/lib/libymmusic.so" | grep -q "SONAME *libymmusic.so.$major\$" ||
  { echo "the SONAME is not libymmusic.so.$major"; exit 1; }
"$prefix/bin/ymtool" --version | grep -q "^ymtool .* (ymmusic library " || { echo "installed ymtool does not run"; exit 1; }

# Exactly the library's functions leave the shared library.
expected=$(sort <<'NAMES'
ymMusicCreate
ymMusicDestroy
ymMusicLoad
ymMusicLoadMemory
ymMusicGetLastError
ymMusicGetInfo
ymMusicCompute
ymMusicSetLoopMode
ymMusicSetLowpassFiler
ymMusicSetQuality
ymMusicGetRegister
ymMusicPlay
ymMusicPause
ymMusicStop
ymMusicRestart
ymMusicIsSeekable
ymMusicGetPos
ymMusicSeek
ymMusicSoundServerStart
ymMusicSoundServerStop
ymMusicGetVersion
ymMusicGetSongDetails
ymMusicSetVoiceMask
ymMusicSetLoadFlags
ymMusicSetFrameTiming
ymMusicSetOutputFormat
ymMusicRenderFrames
NAMES
)
exported=$(nm -D --defined-only "$prefix/lib/libymmusic.so" | awk '$2 ~ /^[TDBRVW]$/ {print $3}' | sed 's/@.*//' | sort)
if [ "$exported" != "$expected" ]; then
  echo "exported symbols differ from the library's functions:"
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$exported") || true
  exit 1
fi

export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The public header is valid C99 and C++ alike.
cc -std=c99 -Wall -Wextra -Werror -pedantic "$client" $(pkg-config --cflags --libs ymmusic) -o "$work/client"
echo '#include <ymMusic.h>' | c++ -std=c++20 -Wall -Wextra -Werror -x c++ -fsyntax-only $(pkg-config --cflags ymmusic) -
LD_LIBRARY_PATH="$prefix/lib" "$work/client"

# The same program through find_package(ymmusic) and ymmusic::ymmusic.
cmake -S "$(dirname "$0")/consumer" -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCLIENT_SOURCE="$client" -DCMAKE_C_FLAGS="-std=c99 -Wall -Wextra -Werror -pedantic" >/dev/null
cmake --build "$work/consumer" >/dev/null
LD_LIBRARY_PATH="$prefix/lib" "$work/consumer/client"
