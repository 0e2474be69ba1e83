#!/usr/bin/env bash
# make_engine_bundle.sh OUTDIR — the engine's resources, drawn by ffmpeg's lavfi sources:
#   black.mov      6 s of black 640x360 video at 30 fps (stretched under pictures and library previews)
#   black.png      a black 640x360 picture
#   fromImage.jpeg, toImage.jpeg  the two sample pictures of transition previews
set -euo pipefail
out=$1
ffmpeg=${FFMPEG:-ffmpeg}
mkdir -p "$out"
ff() { "$ffmpeg" -hide_banner -loglevel error -nostdin -y "$@"; }
ff -f lavfi -i "color=c=black:size=640x360:rate=30:duration=6" -c:v libx264 -preset veryfast -pix_fmt yuv420p \
   -g 30 -movflags +faststart "$out/black.mov"
ff -f lavfi -i "color=c=black:size=640x360" -frames:v 1 "$out/black.png"
# sunrise-like gradient and a cool plasma-like pattern, both 640x360
ff -f lavfi -i "gradients=size=640x360:c0=0xf39c12:c1=0x8e44ad:x0=0:y0=0:x1=640:y1=360:seed=7" -frames:v 1 -q:v 3 "$out/fromImage.jpeg"
ff -f lavfi -i "mandelbrot=size=640x360:rate=1" -frames:v 1 -q:v 3 "$out/toImage.jpeg"
