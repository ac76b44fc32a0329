#!/usr/bin/env bash
# extract-texts.sh SOURCE_DIR OUTPUT.pot: writes the template of the game's
# message catalogue: every text the C++ sources of game/ and platform/ mark
# with Tr or TrPlural, then those of the desktop entry and the AppStream
# metainfo. The build's update_translations target and the catalogue check
# both call it, so what is extracted is decided here alone.
set -euo pipefail
source=${1:?usage: extract-texts.sh SOURCE_DIR OUTPUT.pot}
out=${2:?usage: extract-texts.sh SOURCE_DIR OUTPUT.pot}
cd "$source"
mapfile -t sources < <(find game platform \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort)
common=(--package-name=Vornexa --msgid-bugs-address=https://vornexa.example/ --from-code=UTF-8
  --add-location=file --output="$out")
xgettext "${common[@]}" --language=C++ --add-comments=Translators: \
  --keyword --keyword=Tr --keyword=TrPlural:1,2 "${sources[@]}"
xgettext "${common[@]}" --join-existing game/org.vornexa.Vornexa.desktop game/org.vornexa.Vornexa.metainfo.xml
