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
  # The same questions as chips, for a question asked while the chip
  # transition runs, and the veil under them, into "Chip_3D.arc".
  "$asset" demo-chips "$out"
  "$asset" arc-pack "$install/Chip_3D.arc" "$out"/YesNo*.zom "$out"/tdfilt.zom
  # The settings screen's pictures, masks and page hit maps, by "demo-config".
  "$asset" demo-config "$out"
  files+=("$out"/cfgbg.zel "$out"/cfgbg.msk "$out"/cfg_p1m.msk "$out"/cfg_p2m.msk)
  # The keyword window and the dictionary, by "demo-glossary".
  "$asset" demo-glossary "$out"
  files+=("$out"/key_w.zel "$out"/key_w.msk "$out"/key_wi.msk "$out"/key_d.zel "$out"/key_d.msk "$out"/key_di.msk)
  # The save and load screen's pictures, masks and item maps, by "demo-saveload".
  "$asset" demo-saveload "$out"
  files+=("$out"/save.zel "$out"/save.msk "$out"/saveip.msk "$out"/load.zel "$out"/load.msk "$out"/loadip.msk)
  # The system menu, the shortcut menu and the backlog screen, by "demo-menus".
  "$asset" demo-menus "$out"
  files+=("$out"/sysmnu*.zel "$out"/sysmnu*.msk "$out"/sysmnip*.msk "$out"/shortcut.zel "$out"/shortcut.msk
          "$out"/shortip.msk "$out"/blog.zel "$out"/blog.msk "$out"/blogip.msk "$out"/NmBase.zel "$out"/NmBase.msk)
  # The stage's backgrounds, drawn by build_stage; the screen frames, by build_effects.
  files+=("$work"/stage_bg/*.zel "$work"/stage_bg/*.msk "$work"/stage_bg/*.fil "$work"/frames/*)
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

# The opening movie: three seconds of a moving test pattern with a rising
# tone, written by ffmpeg as an MPEG program stream into the installation folder.
build_movies() {
  command -v ffmpeg > /dev/null || { echo "demo/build.sh: ffmpeg missing (scripts/install-deps)" >&2; return 1; }
  ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=s=640x360:r=25:d=3" \
    -f lavfi -i "sine=f=330:beep_factor=2:sample_rate=44100:d=3" \
    -c:v mpeg1video -q:v 4 -bf 0 -c:a mp2 -b:a 128k -f vob "$install/opening.mpg"
}

# Music, effects and voices, made from nothing but the lines below: tones
# and noise from ffmpeg's generators, the voiced lines spoken by espeak-ng
# from their text, all encoded to Ogg Vorbis and packed into "bgm.arc",
# "se.arc" and "voice.arc"; "pan.dat" ties the sprites to their voices.
build_sounds() {
  local out="$work/sound"
  mkdir -p "$out"
  command -v ffmpeg >/dev/null || { echo "demo/build.sh: ffmpeg missing (scripts/install-deps)" >&2; exit 1; }
  command -v espeak-ng >/dev/null || { echo "demo/build.sh: espeak-ng missing (scripts/install-deps)" >&2; exit 1; }
  gen() {  # gen <file> <seconds> <expression for both channels> [extra ffmpeg args]
    local file="$1" secs="$2" expr="$3"
    shift 3
    ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "aevalsrc=$expr:s=44100:d=$secs" \
      -c:a libvorbis -q:a 3 "$@" "$file"
  }
  # The morning theme: an A major chord that breathes; the first second is
  # an intro, the next six loop.
  gen "$out/BGM01.ogg" 8 \
    "0.10*sin(2*PI*220*t)*(0.6+0.4*sin(PI*t/2))+0.07*sin(2*PI*277.18*t)+0.06*sin(2*PI*329.63*t)*min(1\,t)|0.10*sin(2*PI*220*t)*(0.6+0.4*cos(PI*t/2))+0.07*sin(2*PI*329.63*t)+0.05*sin(2*PI*440*t)*min(1\,t)" \
    -metadata LOOPSTART=44100 -metadata LOOPLENGTH=264600
  # The title: a slow fifth.
  gen "$out/BGM02.ogg" 6 "0.10*sin(2*PI*196*t)+0.07*sin(2*PI*293.66*t)|0.10*sin(2*PI*196*t)+0.07*sin(2*PI*392*t)"
  # The road, for the crossroads and the hill: a walking figure of two
  # notes a beat over a D major chord.
  gen "$out/BGM03.ogg" 4 \
    "0.08*sin(2*PI*146.83*t)+0.06*sin(2*PI*220*t)+0.07*sin(2*PI*if(lt(mod(t\,1)\,0.5)\,587.33\,659.26)*t)*(1-mod(t\,0.5))|0.08*sin(2*PI*146.83*t)+0.06*sin(2*PI*293.66*t)+0.07*sin(2*PI*if(lt(mod(t\,1)\,0.5)\,587.33\,659.26)*t)*(1-mod(t\,0.5))"
  # The evening: an E minor chord swelling and ebbing.
  gen "$out/BGM04.ogg" 6 \
    "(0.09*sin(2*PI*164.81*t)+0.06*sin(2*PI*196*t)+0.05*sin(2*PI*246.94*t))*(0.7+0.3*sin(PI*t/3))|(0.09*sin(2*PI*164.81*t)+0.06*sin(2*PI*246.94*t)+0.05*sin(2*PI*329.63*t))*(0.7+0.3*sin(PI*t/3))"
  # System sounds: a tick on a cursor move, a rising pair on a decision, a
  # falling pair on a cancel.
  gen "$out/sysse01.ogg" 0.06 "0.25*sin(2*PI*1760*t)*(1-t/0.06)"
  gen "$out/sysse02.ogg" 0.16 "0.25*sin(2*PI*if(lt(t\,0.08)\,880\,1320)*t)*(1-mod(t\,0.08)/0.08)"
  gen "$out/sysse03.ogg" 0.16 "0.25*sin(2*PI*if(lt(t\,0.08)\,660\,440)*t)*(1-mod(t\,0.08)/0.08)"
  # A bell far off, and the wind through the trees.
  gen "$out/CHIME.ogg" 2.5 "0.3*exp(-2*t)*(sin(2*PI*880*t)+0.5*sin(2*PI*2217*t)+0.25*sin(2*PI*3520*t))/1.75"
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "anoisesrc=c=pink:r=44100:a=0.6:d=4:seed=7" \
    -af "lowpass=f=900,volume='0.5+0.5*sin(PI*t/2)':eval=frame,afade=t=in:d=0.3,afade=t=out:st=3.7:d=0.3" \
    -ac 2 -c:a libvorbis -q:a 3 "$out/WIND.ogg"
  # Snow: a hush of soft, low noise that loops without a seam.
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "anoisesrc=c=brown:r=44100:a=0.5:d=4:seed=11" \
    -af "lowpass=f=500" -ac 2 -c:a libvorbis -q:a 3 "$out/SNOW.ogg"
  # The voiced lines, spoken from their text.
  local line name text
  while IFS='|' read -r name text; do
    [ -n "$name" ] || continue
    espeak-ng -v ja -s 150 -w "$out/$name.wav" "$text"
    ffmpeg -nostdin -hide_banner -loglevel error -y -i "$out/$name.wav" -ac 1 -ar 22050 -c:a libvorbis -q:a 3 "$out/$name.ogg"
  done < "$here/voices.txt"
  "$asset" arc-pack "$install/bgm.arc" "$out"/BGM0*.ogg
  "$asset" arc-pack "$install/se.arc" "$out"/sysse0*.ogg "$out/CHIME.ogg" "$out/WIND.ogg" "$out/SNOW.ogg"
  local voices=()
  while IFS='|' read -r name text; do [ -n "$name" ] && voices+=("$out/$name.ogg"); done < "$here/voices.txt"
  "$asset" arc-pack "$install/voice.arc" "${voices[@]}"
  "$asset" pan-table "$install/pan.dat" "$here/pan.txt"
}

# The stage: backgrounds (into "CHIP.ARC" with the system pictures, a large
# one into "LCHIP.ARC"), the depth picture, the
# characters and the animated lantern, each in the sprite archive of its
# first letter ("Chip_m.arc", ...), drawn by "kelt-asset demo-stage".
build_stage() {
  local src="$work/stage" bg="$work/stage_bg" spr="$work/stage_sprites"
  mkdir -p "$bg" "$spr"
  "$asset" demo-stage "$src"
  for name in bg_card bg_room vista bg_cross bg_dusk bg_porch bg_night sign; do
    "$asset" zel-encode "$bg/$name.zel" "$src/$name.png"
  done
  # The signpost is the overlay picture of the crossroads; its mask goes beside it.
  "$asset" msk-encode "$bg/sign.msk" "$src/sign.msk.png"
  # The porch's weather filter: no snow under the eave or in front of the post.
  "$asset" fil-encode "$bg/bg_porch.fil" "$src/bg_porch.fil.png"
  # A background whose name begins "bg" and ends in "l" is a large picture:
  # the game looks for it in "LCHIP.ARC".
  "$asset" zel-encode "$work/bg_hill.zel" "$src/bg_hill.png"
  "$asset" arc-pack "$install/LCHIP.ARC" "$work/bg_hill.zel"
  for name in mina touya lantern branches; do
    "$asset" msk-encode "$spr/$name.msk" "$src/$name.msk.png"
  done
  "$asset" zel-encode "$spr/mina.zel" "$src/mina.png"
  "$asset" zel-encode "$spr/touya.zel" "$src/touya.png"
  "$asset" zel-encode "$spr/branches.zel" "$src/branches.png"
  # Frame 1 the lantern, frames 2-4 its flame over the glass.
  "$asset" zel-encode "$spr/lantern.zel" "$src/lantern.png" \
    "$src/lantern_f2.png@40,70" "$src/lantern_f3.png@40,70" "$src/lantern_f4.png@40,70"
  # One looping sequence: the flame flickers through its three sizes.
  "$asset" anm-encode "$spr/lantern.anm" lantern "L1,120 2,90 3,150 2,90"
  "$asset" arc-pack "$install/Chip_m.arc" "$spr/mina.zel" "$spr/mina.msk"
  "$asset" arc-pack "$install/Chip_t.arc" "$spr/touya.zel" "$spr/touya.msk"
  "$asset" arc-pack "$install/Chip_l.arc" "$spr/lantern.zel" "$spr/lantern.msk" "$spr/lantern.anm"
  # The fairy's sparkles, packed into the effect archive by build_effects.
  "$asset" zel-encode "$spr/fairy.zel" "$src/fairy.png"
  "$asset" msk-encode "$spr/fairy.msk" "$src/fairy.msk.png"
  # The depth picture: branches in front of the characters.
  "$asset" arc-pack "$install/Chip_b.arc" "$spr/branches.zel" "$spr/branches.msk"
}

# Effects over the stage, drawn by "kelt-asset demo-effects": the sparkle
# burst (six frames with their masks and a step table written by
# "mat-encode") into "effect.arc"; the sepia and television screen frames
# (picture and mask each) go into "CHIP.ARC" with build_pictures.
build_effects() {
  local src="$work/effects" out="$work/effect_files" frames="$work/frames"
  mkdir -p "$out" "$frames"
  "$asset" demo-effects "$src"
  local pics=() masks=()
  for k in 1 2 3 4 5 6; do
    pics+=("$src/sparkle_$k.png")
    masks+=("$src/sparkle_$k.msk.png")
  done
  "$asset" zel-encode "$out/sparkle.zel" "${pics[@]}"
  "$asset" msk-encode "$out/sparkle.msk" "${masks[@]}"
  # Two passes, masked and added to the light; the first step fades in, the last out.
  "$asset" mat-encode "$out/sparkle.mat" 2 6 1 1 "0,70 1,70 2,70 3,80 4,90 5,120"
  # One archive holds every effect file: the burst's and the fairy's.
  "$asset" arc-pack "$install/effect.arc" "$out/sparkle.mat" "$out/sparkle.zel" "$out/sparkle.msk" \
    "$work/stage_sprites/fairy.zel" "$work/stage_sprites/fairy.msk"
  for name in sepfrm tvfrm; do
    "$asset" zel-encode "$frames/$name.zel" "$src/$name.png"
    "$asset" msk-encode "$frames/$name.msk" "$src/$name.msk.png"
  done
}

# The glossary behind the story's keyword links: "tips.dat" in the
# installation folder, from demo/tips.txt.
build_tips() {
  "$asset" tips-build "$install/tips.dat" "$here/tips.txt"
}

build_stage
build_effects
build_pictures
build_tips
build_scripts
build_movies
build_sounds
echo "sample story built into $install"
