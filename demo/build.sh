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
  files+=("$out"/WinBase*.zel "$out"/WinBase*.msk "$out"/Winip*.msk)
  # The yes/no dialog's seven questions and its hit map, by "demo-dialogs".
  "$asset" demo-dialogs "$out"
  files+=("$out"/yesno*.zel "$out"/yesno*.msk)
  # The stage's backgrounds, drawn by build_stage.
  files+=("$work"/stage_bg/*.zel)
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

# The stage: backgrounds (into "CHIP.ARC" with the system pictures) and the
# characters and the animated lantern, each in the sprite archive of its
# first letter ("Chip_m.arc", ...), drawn by "kelt-asset demo-stage".
build_stage() {
  local src="$work/stage" bg="$work/stage_bg" spr="$work/stage_sprites"
  mkdir -p "$bg" "$spr"
  "$asset" demo-stage "$src"
  for name in bg_hill bg_dusk; do
    "$asset" zel-encode "$bg/$name.zel" "$src/$name.png"
  done
  for name in mina touya lantern; do
    "$asset" msk-encode "$spr/$name.msk" "$src/$name.msk.png"
  done
  "$asset" zel-encode "$spr/mina.zel" "$src/mina.png"
  "$asset" zel-encode "$spr/touya.zel" "$src/touya.png"
  # Frame 1 the lantern, frames 2-4 its flame over the glass.
  "$asset" zel-encode "$spr/lantern.zel" "$src/lantern.png" \
    "$src/lantern_f2.png@40,70" "$src/lantern_f3.png@40,70" "$src/lantern_f4.png@40,70"
  # One looping sequence: the flame flickers through its three sizes.
  "$asset" anm-encode "$spr/lantern.anm" lantern "L1,120 2,90 3,150 2,90"
  "$asset" arc-pack "$install/Chip_m.arc" "$spr/mina.zel" "$spr/mina.msk"
  "$asset" arc-pack "$install/Chip_t.arc" "$spr/touya.zel" "$spr/touya.msk"
  "$asset" arc-pack "$install/Chip_l.arc" "$spr/lantern.zel" "$spr/lantern.msk" "$spr/lantern.anm"
}

build_stage
build_pictures
build_scripts
echo "sample story built into $install"
