#!/usr/bin/env bash
# Builds the sample story's data into an installation folder:
#   demo/build.sh <installdir>
# One function per kind of asset; each writes its archive into the folder.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: demo/build.sh <installdir>" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
install="$1"
asset="${KELT_ASSET:-$root/build/tools/kelt-asset}"
[ -x "$asset" ] || { echo "demo/build.sh: $asset not built (set KELT_ASSET)" >&2; exit 1; }
mkdir -p "$install"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The fixed system pictures and masks, drawn by "kelt-asset demo-pictures",
# encoded and packed into "CHIP.ARC".
build_pictures() {
  local src="$work/pictures" out="$work/chip"
  mkdir -p "$out"
  "$asset" demo-pictures "$src"
  local files=()
  for png in "$src"/*.png; do
    local base
    base="$(basename "$png" .png)"
    case "$base" in
      *.msk) "$asset" msk-encode "$out/$base" "$png"; files+=("$out/$base") ;;
      *) "$asset" zel-encode "$out/$base.zel" "$png"; files+=("$out/$base.zel") ;;
    esac
  done
  # The message window's skins, frames and masks written whole by "demo-window".
  "$asset" demo-window "$out"
  files+=("$out"/WinBase*.zel "$out"/WinBase*.msk "$out"/Winip*.msk "$out"/SelWnd*.zel "$out"/SelWnd*.msk)
  # The crossroads' click map: its picture, region mask and table.
  "$asset" demo-clickmap "$out"
  files+=("$out"/crossing.zel "$out"/crossing.msk "$out"/crossing.tbl)
  # The yes/no dialog's seven questions and its hit map, by "demo-dialogs".
  "$asset" demo-dialogs "$out"
  files+=("$out"/yesno*.zel "$out"/yesno*.msk)
  "$asset" arc-pack "$install/CHIP.ARC" "${files[@]}"
}

# Scripts: demo/scripts/*.kss assembled with "kelt-asset script-asm" and
# packed into "QEV.ARC".
build_scripts() {
  [ -d "$here/scripts" ] || return 0
  local zsr=()
  for src in "$here"/scripts/*.kss; do
    local name
    name="$(basename "$src" .kss)"
    "$asset" script-asm "$src" "$work/$name.zsr"
    zsr+=("$work/$name.zsr")
  done
  "$asset" arc-pack "$install/QEV.ARC" "${zsr[@]}" "$here/txtcolor.def"
}

build_pictures
build_scripts
echo "sample story built into $install"
