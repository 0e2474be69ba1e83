#!/usr/bin/env bash
# make_engine_bundle.sh OUTDIR — the engine's resources, drawn by ffmpeg's lavfi sources:
#   black.mov      6 s of black 640x360 video at 30 fps (stretched under pictures and library previews)
#   black.png      a black 640x360 picture
#   fromImage.jpeg, toImage.jpeg  the two sample pictures that filter and transition previews and the
#                  library's thumbnails show the effects on: a dusk and a daytime landscape, each with
#                  sharp edges, fine texture and strong colours, so that a blur, a screen or a colour
#                  change shows
set -euo pipefail
out=$1
ffmpeg=${FFMPEG:-ffmpeg}
mkdir -p "$out"
ff() { "$ffmpeg" -hide_banner -loglevel error -nostdin -y "$@"; }
ff -f lavfi -i "color=c=black:size=640x360:rate=30:duration=6" -c:v libx264 -preset veryfast -pix_fmt yuv420p \
   -g 30 -movflags +faststart "$out/black.mov"
ff -f lavfi -i "color=c=black:size=640x360" -frames:v 1 "$out/black.png"

# scene OUT SUN_X PHASE STARS R G B: a 640x360 landscape over a floor of tiles in perspective: a sky
# gradient with a striped sun (and, with STARS 1, a sprinkle of single-pixel stars), a jagged ridge with
# a bright rim whose shape PHASE shifts, and a checkered floor with grid lines that thin out towards the
# horizon, where it fades into the sky's colour. R, G and B each list one channel's levels of: the sky's
# top, the sky at the horizon, the sun's top, the sun's bottom, the ridge's rim, the ridge, a tile, the
# other tile and the grid lines.
scene() {
  local out=$1 sunx=$2 phase=$3 stars=$4
  local ridge="(215-58*abs(sin(X/97+$phase))-24*abs(sin(X/37+1+$phase))-7*abs(sin(X/11)))"
  local sun="lt(hypot(X-$sunx\\,Y-128)\\,62)*not(gt(Y\\,100)*lt(mod(Y-100\\,11)\\,(Y-100)/8))"
  local star="$stars*gt(mod(abs(sin(X*12.9898+Y*78.233)*43758.5453)\\,1)\\,0.993)*lt(Y\\,130)"
  local d='(Y-207)'
  local ux="((X-320)*5/$d)" vz="(380/$d)"
  local line="lt(mod($ux+100\\,1)\\,0.07)+lt(mod($vz\\,1)\\,0.07*$d/40)"
  local checker="mod(floor($ux+100)+floor($vz)\\,2)"
  local fog="exp(-$d/22)"
  channel() {
    local st=$1 sb=$2 ut=$3 ub=$4 ml=$5 md=$6 ta=$7 tb=$8 li=$9
    local sky="($st+($sb-$st)*Y/215)"
    local sunc="($ut+($ub-$ut)*(Y-66)/124)"
    local mount="if(lt(Y\\,$ridge+4)\\,$ml\\,$md*(1-0.45*min(1\\,(Y-$ridge)/45)))"
    local flo="(if($line\\,$li\\,if($checker\\,$ta\\,$tb))*(1-$fog)+$sb*$fog)"
    echo "clip(if(lt(Y\\,215)\\,if(gt(Y\\,$ridge)\\,$mount\\,if($sun\\,$sunc\\,if($star\\,255\\,$sky)))\\,$flo)\\,0\\,255)"
  }
  local r g b
  # shellcheck disable=SC2086  # each list splits into the channel's nine levels
  r=$(channel $5) g=$(channel $6) b=$(channel $7)
  ff -f lavfi -i "color=c=black:size=640x360,format=gbrp,geq=r='$r':g='$g':b='$b'" -frames:v 1 -q:v 3 "$out"
}
# dusk: violet sky to orange, a yellow-to-pink sun, stars, a violet ridge, teal and navy tiles, magenta lines
scene "$out/fromImage.jpeg" 445 0.4 1 "28 255 255 255 205 92 40 22 255" "24 140 236 80 150 42 180 26 70" \
  "104 70 96 140 220 120 175 62 215"
# day: blue sky to pale, a pale sun on the other side, a green ridge with a snow rim, yellow and green
# tiles, white lines
scene "$out/toImage.jpeg" 180 2.1 0 "40 200 255 255 245 40 240 50 250" "110 230 252 235 248 125 200 140 250" \
  "215 250 225 150 255 70 60 60 250"
