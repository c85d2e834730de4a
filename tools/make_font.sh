#!/usr/bin/env bash
# Builds one TTF from the latin and latin-ext woff2 subsets of a face.
# Qt keeps one file per family and style, so the two subsets are merged into
# one font (with FontForge when present; otherwise the latin subset alone).
# usage: make_font.sh <latin.woff2> <latin-ext.woff2> <out.ttf>
set -euo pipefail
latin=$1 ext=$2 out=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$latin" "$tmp/latin.woff2"
cp "$ext" "$tmp/ext.woff2"
woff2_decompress "$tmp/latin.woff2" >/dev/null
woff2_decompress "$tmp/ext.woff2" >/dev/null
mkdir -p "$(dirname "$out")"
if command -v fontforge >/dev/null 2>&1; then
  fontforge -quiet -lang=ff -c 'Open($1); MergeFonts($2); Generate($3)' \
    "$tmp/latin.ttf" "$tmp/ext.ttf" "$tmp/merged.ttf" >"$tmp/log" 2>&1 \
    || { cat "$tmp/log" >&2; exit 1; }
  mv "$tmp/merged.ttf" "$out"
else
  echo "make_font.sh: fontforge missing, $(basename "$out") keeps the latin subset only" >&2
  mv "$tmp/latin.ttf" "$out"
fi
