#!/usr/bin/env bash
# Installs the Debian packages that are missing, through sudo when not root;
# quick when everything is already there.
#   ensure-packages.sh [--testing] [PACKAGE...]
# installs those of packages.txt (building and playing), with --testing
# those of packages-testing.txt too, and any PACKAGE named.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$here/packages.txt")
extra=()
for argument in "$@"; do
  case "$argument" in
    --testing) lists+=("$here/packages-testing.txt") ;;
    -*) echo "ensure-packages.sh: unknown option $argument" >&2; exit 2 ;;
    *) extra+=("$argument") ;;
  esac
done
mapfile -t wanted < <(cat "${lists[@]}" | grep -v '^\s*#' | sed '/^\s*$/d')
wanted+=("${extra[@]}")
missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Installing ${missing[*]} needs root or sudo." >&2; exit 1; }
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
