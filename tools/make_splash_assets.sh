#!/usr/bin/env bash
# Draws the splash logo and synthesises the splash chime (our own artwork).
# usage: make_splash_assets.sh <logo.png> <chime.mp3> <magick> <ffmpeg>
# (ImageMagick's magick, or convert of ImageMagick 6, and ffmpeg, by full path)
set -euo pipefail
logo=$1 chime=$2 magick=$3 ffmpeg=$4
mkdir -p "$(dirname "$logo")" "$(dirname "$chime")"

# A gold ring around a gold "V" on a transparent ground, drawn at twice the
# 240 px it is shown at, so it stays sharp on scaled screens.
"$magick" -size 480x480 xc:none \
  -fill none -stroke '#E8B54A' -strokewidth 14 -draw "circle 240,240 240,22" \
  -stroke none -fill '#E8B54A' \
  -draw "polygon 118,130 178,130 240,318 302,130 362,130 270,372 210,372" \
  "$logo"

# Two soft bell tones, the second a fifth above and a little later, decaying
# over about a second.
"$ffmpeg" -nostdin -hide_banner -loglevel error -y -f lavfi \
  -i "aevalsrc=0.32*sin(2*PI*880*t)*exp(-3.5*t)+0.24*sin(2*PI*1318.5*t)*exp(-3.5*(t-0.14))*gte(t\,0.14):s=44100:d=1.3" \
  -af "afade=t=in:d=0.01,afade=t=out:st=1.1:d=0.2" \
  -ac 1 -c:a libmp3lame -b:a 96k "$chime"
