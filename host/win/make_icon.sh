#!/usr/bin/env bash
# Draws the program icon (a gold "V" on the night background) with its seven
# sizes into one .ico file.
set -euo pipefail
out=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 256x256 xc:'#0B0F1A' -fill '#E8B54A' \
  -draw "polygon 48,56 96,56 128,168 160,56 208,56 148,208 108,208" "$tmp/icon.png"
convert "$tmp/icon.png" -define icon:auto-resize=256,128,64,48,32,24,16 "$out"
