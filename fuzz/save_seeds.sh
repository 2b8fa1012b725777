#!/usr/bin/env bash
# Writes the seeds of slot_save_fuzz (a block number, then the bytes laid at
# that block's start; a high bit in the first byte also tries the input as a
# whole file) and save_head_fuzz (three bytes of claimed length, then a head).
set -euo pipefail
root="$(dirname "$0")/corpus"
mkdir -p "$root/slot_save_fuzz" "$root/save_head_fuzz"
cd "$root/slot_save_fuzz"
# Block 3, the call stack: one frame named "brand".
{ printf '\x03\x01\x00\x00\x00\x04\x00\x00\x00\x02\x00\x00\x00brand\x00'; } > call_stack
# Block 5, the message: scene 7, id 3, a ruby count of 2.
{ printf '\x05\x07\x00\x00\x00'; head -c 112 /dev/zero; printf '\x03\x00\x00\x00'; head -c 20 /dev/zero; printf '\x02\x00\x00\x00'; } > message
# Block 9, plane 0: present, named "bg01".
{ printf '\x09\x00\x00\x00\x00\x01\x00\x00\x00'; head -c 56 /dev/zero; printf 'bg01\x00'; } > plane0
# The backlog's ring at its limits.
{ printf '\x1c\x00\x00\x00\x00\x00\x01\x00\x00\xff\x00\x00\x00'; } > backlog_ring
# A "ZELF" head as a whole file.
{ printf '\x80ZELF\x01\x00\x18\x00\x9c\x00\x00\x00\x57\x00\x00\x00'; head -c 12 /dev/zero; printf '\x60\x00\x00\x00'; } > thumbnail_head
# The blocks added since: each seed is the block's number (its row in the
# save's table), then a record a running scene would hold.
le32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
field() { printf '%s' "$1"; head -c $(($2 - ${#1})) /dev/zero; }  # a name in its fixed field
block() { printf "$(printf '\\x%02x' "$1")"; }
# Block 6, a menu of a jump and a variable item.
{ block 6; le32 1; le32 1; le32 1; le32 2; le32 2
  le32 1; printf '\x06\x00\x00\x00'; le32 0; le32 4; le32 0; le32 0; le32 0; head -c 1284 /dev/zero
  le32 1; printf '\x03\x02\x00\x00'; le32 0; le32 0; le32 0; le32 5; le32 7; } > choice_menu
# Block 7, music playing endlessly at volume 7.
{ block 7; le32 1; le32 -1; le32 7; field BGM01.ogg 260; } > bgm
# Block 10, plane 0's animation: the lantern.
{ block 10; field lantern 16; } > plane_anim0
# Block 23, the view: a window of the crossing picture on the stage.
{ block 23; le32 1; le32 0; le32 0; le32 0; le32 320; le32 200; le32 10; le32 20; le32 110; le32 90
  le32 300; le32 200; le32 400; le32 270; field crossing 16; } > view
# Block 24, two effect channels: a looping one with a fade awaited, a one-shot.
{ block 24; le32 1; le32 0; le32 1; le32 0; le32 1; le32 5; le32 -300; le32 3; field WIND.ogg 20
  le32 1; le32 0; le32 0; le32 1; le32 0; le32 8; le32 200; le32 0; field CHIME.ogg 20; } > se_channels
# Block 26, snow under the porch's filter.
{ block 26; le32 1; le32 3; le32 1; le32 2; le32 0; le32 0; le32 0; le32 1280; le32 720; le32 160
  head -c 16 /dev/zero; field bg_porch 16; } > weather
# Block 29, the crossing's click map, focus on a cell.
{ block 29; le32 1; field crossing.tbl 18; printf '\x00\x00\x02\x00\x00\x00'; le32 0; le32 1280; le32 720
  le32 3; le32 4; le32 20; } > click_map
# Blocks 37 and 39: a looping movie and its name.
{ block 37; le32 3; } > movie_mode
{ block 39; field loop.mpg 13; } > movie_name
# Block 40, the depth picture behind sprite plane 1.
{ block 40; le32 1; le32 1; le32 0; le32 0; field branches 20; } > depth_picture
# Block 46, the effect manager: one definition, one instance at step 3.
{ block 46; le32 1; field spark 13; head -c 34 /dev/zero
  le32 0; le32 0; le32 1; le32 0; le32 0; le32 0; le32 0; le32 0; le32 3; printf '\x00\x00\x00\x00\x00\x00\xf0\x3f'; } > effect_manager
# Block 47, a ticker running at speed 2.
{ block 47; le32 100; le32 650; le32 1; le32 2; le32 0; field 'news of the day' 256; le32 16; le32 16; le32 255; le32 0; le32 64; } > ticker
# Block 48, the fog on.
{ block 48; le32 1; le32 30; le32 90; printf '\xc8\xd2\xdc\x00'; le32 50; le32 -20; le32 5000; le32 7000; le32 3000; } > fog
cd ../save_head_fuzz
# No thumbnail: a stamp, "START", offset 12.
{ printf '\x00\x01\x00\x01\x02\x03\x04START'; head -c 12 /dev/zero; printf '\x0c\x00\x00\x00'; } > no_thumbnail
# A thumbnail of 64 bytes ahead of the head.
{ printf '\x40\x01\x00ZELF\x01\x00\x18\x00\x9c\x00\x00\x00\x57\x00\x00\x00'; head -c 12 /dev/zero; printf '\x20\x00\x00\x00'; head -c 32 /dev/zero; printf '\x09\x09\x09\x09morning'; head -c 10 /dev/zero; printf '\x10\x00\x00\x00'; } > thumbnail
