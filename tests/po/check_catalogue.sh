#!/usr/bin/env bash
# check_catalogue.sh SOURCE_DIR: po/vornexa.pot holds exactly the texts the
# sources mark for translation today, and every language of po/LINGUAS
# translates each of them, none left fuzzy, each with the placeholders of its
# English text.
set -euo pipefail
source=${1:?usage: check_catalogue.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$source/po/extract-texts.sh" "$source" "$work/fresh.pot"
stale="po/vornexa.pot is not what the sources mark; ninja update_translations writes it afresh"
msgcmp --use-untranslated "$source/po/vornexa.pot" "$work/fresh.pot" || { echo "$stale (texts missing)"; exit 1; }
msgcmp --use-untranslated "$work/fresh.pot" "$source/po/vornexa.pot" || { echo "$stale (texts gone)"; exit 1; }
for language in $(grep -v '^#' "$source/po/LINGUAS"); do
  msgcmp "$source/po/$language.po" "$work/fresh.pot" || { echo "po/$language.po lacks translations"; exit 1; }
  msgfmt --check -o /dev/null "$source/po/$language.po"
done
echo "every text is in po/vornexa.pot and translated in: $(grep -v '^#' "$source/po/LINGUAS" | tr '\n' ' ')"
