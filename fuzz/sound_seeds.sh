#!/usr/bin/env bash
# Writes the seeds of ogg_stream_fuzz and pan_table_fuzz with the asset tool:
# short tones (mono and stereo, with loop points inside and outside the
# stream) and a small "pan.dat". Needs a build: fuzz/sound_seeds.sh [kelt-asset]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
asset="${1:-$here/../build/tools/kelt-asset}"
ogg="$here/corpus/ogg_stream_fuzz"
pan="$here/corpus/pan_table_fuzz"
mkdir -p "$ogg" "$pan"
"$asset" ogg-tone "$ogg/mono_8k" 1 8000 100
"$asset" ogg-tone "$ogg/stereo_loop" 2 22050 200 LOOPSTART=1000 LOOPLENGTH=2000
"$asset" ogg-tone "$ogg/loop_outside" 1 11025 100 LOOPSTART=99999 LOOPLENGTH=5
list="$(mktemp)"
trap 'rm -f "$list"' EXIT
printf 'st_a01 A_ 320\n; a comment\nst_b01 B_ -40\n' > "$list"
"$asset" pan-table "$pan/two_entries" "$list"
# The count says two entries; the file holds one and a half.
head -c 40 "$pan/two_entries" > "$pan/short"
