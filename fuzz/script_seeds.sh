#!/usr/bin/env bash
# Writes the sample story's script bodies as seeds of script_fuzz, so that
# the fuzzer starts from whole scenes (messages, choices, calls) rather than
# a few hand-made records. Needs the asset tool: fuzz/script_seeds.sh [kelt-asset]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
asset="${1:-$here/../build/tools/kelt-asset}"
out="$here/corpus/script_fuzz"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for src in "$here"/../demo/scripts/*.kss; do
  name="$(basename "$src" .kss)"
  "$asset" script-asm "$src" "$work/$name.zsr"
  # The fuzzer takes a body: the file without its 8-byte trailer.
  size=$(stat -c %s "$work/$name.zsr")
  head -c $((size - 8)) "$work/$name.zsr" > "$out/demo_$name"
done
