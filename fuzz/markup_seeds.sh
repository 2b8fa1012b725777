#!/usr/bin/env bash
# Writes the seed texts of markup_fuzz: two flag bytes (novel mode, skip;
# start colour), a Shift-JIS message, optionally a 0x00 and an appended text.
set -euo pipefail
cd "$(dirname "$0")/corpus/markup_fuzz"
sj() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
{ printf '\x00\x00'; sj '{漢字:かんじ}の%CF00F色%TS012リンク%TE、%T500間%N%150大きく%XS12小さく%XE。%K'; } > ruby_colour_link
{ printf '\x01\x03'; sj 'あいうえおかきくけこさしすせそたちつてとなにぬねのは「ひ」ふへほ。まみむめもやゆよ！ー%WS100ゃゅょ%WE'; } > kinsoku_novel
{ printf '\x00\x01'; sj '表示ソ\n%N%LC中央%O'; printf '\x00'; sj '%C0000追加%AS05の文%AE%V%FF'; } > append_trail_backslash
# Near the field size: every line needs a kinsoku break that lengthens the text.
{ printf '\x00\x00'; for i in $(seq 19); do sj 'ああああああああああああああああああああああああああ。'; done; } > long_kinsoku
