#!/usr/bin/env bash
# Builds the sample story's data into an installation folder:
#   demo/build.sh <installdir>
# Scripts: demo/scripts/*.kss assembled with "kelt-asset script-asm" and
# packed into "QEV.ARC" with "kelt-asset arc-pack".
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
zsr=()
for src in "$here"/scripts/*.kss; do
  name="$(basename "$src" .kss)"
  "$asset" script-asm "$src" "$work/$name.zsr"
  zsr+=("$work/$name.zsr")
done
"$asset" arc-pack "$install/QEV.ARC" "${zsr[@]}" "$here/txtcolor.def"
# Pictures: each generator demo/pictures/<group>.py draws PNG files and a list
# of encode lines ("zel OUT PNG..." or "msk OUT PNG...") into its own folder.
pictures=()
for gen in "$here"/pictures/*.py; do
  group="$(basename "$gen" .py)"
  [ "$group" = pngwrite ] && continue
  out="$work/pictures/$group"
  python3 "$gen" "$out"
  while read -r kind target frames; do
    [ -n "$kind" ] || continue
    # shellcheck disable=SC2086
    (cd "$out" && "$asset" "$kind-encode" "$target" $frames >/dev/null)
    pictures+=("$out/$target")
  done < "$out/$group.cmds"
done
if [ ${#pictures[@]} -gt 0 ]; then
  "$asset" arc-pack "$install/CHIP.ARC" "${pictures[@]}"
fi
echo "sample story built into $install"
