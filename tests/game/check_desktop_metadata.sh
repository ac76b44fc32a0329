#!/usr/bin/env bash
# check_desktop_metadata.sh METAINFO DESKTOP_ENTRY CHANGELOG VERSION
# The AppStream metainfo and the desktop entry pass their validators, and the
# newest release in the metainfo and in the packages' changelog is VERSION.
set -euo pipefail
metainfo=$1 desktop=$2 changelog=$3 version=$4
appstreamcli validate --no-net "$metainfo"
desktop-file-validate "$desktop"
newest=$(python3 -c 'import sys, xml.etree.ElementTree as T; print(T.parse(sys.argv[1]).find("releases/release").get("version"))' "$metainfo")
[ "$newest" = "$version" ] || { echo "the metainfo's newest release is $newest, not $version"; exit 1; }
logged=$(dpkg-parsechangelog -l "$changelog" -S Version)
[ "$logged" = "$version" ] || { echo "the changelog's newest entry is $logged, not $version"; exit 1; }
