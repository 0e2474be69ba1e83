#!/usr/bin/env bash
# make_sounds.sh OUTDIR — the application's sounds, synthesised with ffmpeg's lavfi sources:
#   success.m4a  the export-finished chime (AAC), as the application names it
#   success.wav  the same chime as 16-bit PCM, for players that take only WAV
# The chime is a rising C major arpeggio (C5, E5, G5, 70 ms apart) with a soft 0.4 s release.
set -euo pipefail
out=$1
ffmpeg=${FFMPEG:-ffmpeg}
mkdir -p "$out"
ff() { "$ffmpeg" -hide_banner -loglevel error -nostdin -y "$@"; }
chime="[1]adelay=70|70[e];[2]adelay=140|140[g];[0][e][g]amix=inputs=3:duration=longest,"
chime+="afade=t=in:d=0.01,afade=t=out:st=0.3:d=0.45,volume=2.2,aformat=channel_layouts=stereo"
ff -f lavfi -i "sine=f=523.25:d=0.75:r=44100" -f lavfi -i "sine=f=659.25:d=0.75:r=44100" \
   -f lavfi -i "sine=f=783.99:d=0.75:r=44100" -filter_complex "$chime" -c:a pcm_s16le "$out/success.wav"
ff -i "$out/success.wav" -c:a aac -b:a 96k "$out/success.m4a"
