#!/usr/bin/env bash
# Writes the seeds of tips_fuzz: the sample story's glossary and a small one
# with a keyword in two groups, built by the asset tool.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
asset="${KELT_ASSET:-$here/../build/tools/kelt-asset}"
out="$here/corpus/tips_fuzz"
mkdir -p "$out"
"$asset" tips-build "$out/sample_story" "$here/../demo/tips.txt"
src="$(mktemp)"
trap 'rm -f "$src"' EXIT
printf 'keyword 0 a\npage b\\n%%TS001c%%TE\nkeyword 256 d\npage e\npage f\ngroup 0 256 0\ngroup 9 0\n' > "$src"
"$asset" tips-build "$out/two_groups" "$src"
printf '\x00\x00\x00\x00' > "$out/size_only"
