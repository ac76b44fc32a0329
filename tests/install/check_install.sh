#!/usr/bin/env bash
# check_install.sh BUILD_DIR PREFIX CLIENT_SOURCE
set -euo pipefail
build=$1 prefix=$2 client=$3
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in include/ymMusic.h include/ymTypes.h lib/libymmusic.so lib/pkgconfig/ymmusic.pc; do
  [ -e "$prefix/$file" ] || { echo "missing after install: $file"; exit 1; }
done

# Only the ymMusic family leaves the shared library.
exported=$(nm -D --defined-only "$prefix/lib/libymmusic.so" | awk '$2 ~ /^[TDBRVW]$/ {print $3}')
stray=$(printf '%s\n' "$exported" | grep -v '^ymMusic' || true)
if [ -n "$stray" ]; then
  echo "symbols exported besides ymMusic*:"; printf '%s\n' "$stray"; exit 1
fi
count=$(printf '%s\n' "$exported" | grep -c '^ymMusic')
[ "$count" -eq 19 ] || { echo "expected 19 ymMusic functions, found $count:"; printf '%s\n' "$exported"; exit 1; }

export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The public header is valid C99 and C++ alike.
cc -std=c99 -Wall -Wextra -Werror -pedantic "$client" $(pkg-config --cflags --libs ymmusic) -o "$work/client"
echo '#include <ymMusic.h>' | c++ -std=c++20 -Wall -Wextra -Werror -x c++ -fsyntax-only $(pkg-config --cflags ymmusic) -
LD_LIBRARY_PATH="$prefix/lib" "$work/client"
