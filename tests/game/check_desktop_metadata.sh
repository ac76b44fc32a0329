#!/usr/bin/env bash
# check_desktop_metadata.sh METAINFO DESKTOP_ENTRY CHANGELOG VERSION APPLICATION_ID
# The AppStream metainfo and the desktop entry pass their validators, both
# carry the id the game runs under, and the newest release in the metainfo
# and in the packages' changelog is VERSION.
set -euo pipefail
metainfo=$1 desktop=$2 changelog=$3 version=$4 id=$5
appstreamcli validate --no-net "$metainfo"
desktop-file-validate "$desktop"
newest=$(python3 -c 'import sys, xml.etree.ElementTree as T; print(T.parse(sys.argv[1]).find("releases/release").get("version"))' "$metainfo")
[ "$newest" = "$version" ] || { echo "the metainfo's newest release is $newest, not $version"; exit 1; }
logged=$(dpkg-parsechangelog -l "$changelog" -S Version)
[ "$logged" = "$version" ] || { echo "the changelog's newest entry is $logged, not $version"; exit 1; }
[ "$(basename "$desktop")" = "$id.desktop" ] || { echo "the desktop entry is not named $id.desktop"; exit 1; }
read -r found launchable < <(python3 -c 'import sys, xml.etree.ElementTree as T; r = T.parse(sys.argv[1]).getroot(); print(r.findtext("id"), r.findtext("launchable"))' "$metainfo")
[ "$found" = "$id" ] || { echo "the metainfo's id is $found, not $id"; exit 1; }
[ "$launchable" = "$id.desktop" ] || { echo "the metainfo launches $launchable, not $id.desktop"; exit 1; }
