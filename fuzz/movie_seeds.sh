#!/usr/bin/env bash
# Writes the movie fuzzer's seed: a half-second MPEG program stream of a
# small test pattern with a tone, as the sample story's movie is made.
set -euo pipefail
out="$(cd "$(dirname "$0")" && pwd)/corpus/movie_fuzz"
mkdir -p "$out"
ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=s=32x24:r=25:d=0.5" \
  -f lavfi -i "sine=f=330:sample_rate=22050:d=0.5" \
  -c:v mpeg1video -q:v 10 -bf 0 -c:a mp2 -b:a 32k -f vob "$out/tiny.mpg"
