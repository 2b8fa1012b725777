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
cd ../save_head_fuzz
# No thumbnail: a stamp, "START", offset 12.
{ printf '\x00\x01\x00\x01\x02\x03\x04START'; head -c 12 /dev/zero; printf '\x0c\x00\x00\x00'; } > no_thumbnail
# A thumbnail of 64 bytes ahead of the head.
{ printf '\x40\x01\x00ZELF\x01\x00\x18\x00\x9c\x00\x00\x00\x57\x00\x00\x00'; head -c 12 /dev/zero; printf '\x20\x00\x00\x00'; head -c 32 /dev/zero; printf '\x09\x09\x09\x09morning'; head -c 10 /dev/zero; printf '\x10\x00\x00\x00'; } > thumbnail
