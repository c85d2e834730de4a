#!/usr/bin/env bash
# Makes the stand-in's media into the folder given as argument:
#   media/films/*.mkv, media/episodes/*.mkv   short clips, two audio tracks (fre, eng),
#                                             two subtitle tracks (fre, eng), chapters;
#                                             film-long.mkv (90 s) for the player's tests
#   media/trailers/trailer.webm               the trailer page's video
#   media/live/<channel>/index.m3u8           HLS streams of the live channels
#   images/...                                posters, backdrops, stills, portraits, logos
#   media.json                                clip lengths and chapters, read by the stand-in
# Idempotent: files already made are kept; a stamp names the catalog it was made from.
# Needs ffmpeg, ImageMagick's convert and jq.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: make_media.sh <folder> [sample_catalog.json]}
catalog=${2:-$here/sample_catalog.json}

for tool in ffmpeg convert jq; do
  command -v "$tool" >/dev/null 2>&1 || { echo "make_media.sh: $tool manquant" >&2; exit 1; }
done

stamp="$out/.complete-$(cat "$catalog" "$0" | sha256sum | cut -c1-16)"
[ -f "$stamp" ] && exit 0

mkdir -p "$out"/media/{films,episodes,trailers,live} \
         "$out"/images/{posters,backdrops,stills,people,libraries,logos,tmdb}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

font=$(fc-match -f '%{file}' 'DejaVu Sans:bold' 2>/dev/null || true)
[ -f "$font" ] || font=""
fontopt() { [ -n "$font" ] && printf 'fontfile=%s:' "$font"; return 0; }
jobs_max=$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))
# spawn <command...>: runs it in the background, at most jobs_max at once.
running=0
spawn() {
  "$@" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs_max" ]; then wait -n || true; running=$((running - 1)); fi
}

FILM_SECONDS=40
EPISODE_SECONDS=36

# ---- Clips ---------------------------------------------------------------

# chapters <file> <title> <start:end:title:type>...
write_chapters() {
  local file=$1 title=$2; shift 2
  { echo ";FFMETADATA1"; echo "title=$title"
    for c in "$@"; do
      IFS=: read -r s e t _ <<<"$c"
      printf '[CHAPTER]\nTIMEBASE=1/1000\nSTART=%s\nEND=%s\ntitle=%s\n' "$s" "$e" "$t"
    done; } > "$file"
}

# write_srt <file> <seconds> <line prefix>
write_srt() {
  local file=$1 seconds=$2 prefix=$3 i=0 t
  : > "$file"
  for ((t = 0; t + 3 <= seconds; t += 4)); do
    i=$((i + 1))
    printf '%d\n00:%02d:%02d,200 --> 00:%02d:%02d,800\n%s %d\n\n' "$i" $((t / 60)) $((t % 60)) \
      $(((t + 3) / 60)) $(((t + 3) % 60)) "$prefix" "$i" >> "$file"
  done
}

# make_clip <name> <label> <seconds> <hue> <start:end:title:type>...
make_clip() {
  local name=$1 label=$2 seconds=$3 hue=$4; shift 4
  local dest=$out/media/$name.mkv
  [ -s "$dest" ] && return 0
  local base=$work/$(basename "$name")
  write_chapters "$base.chapters" "$label" "$@"
  write_srt "$base.fre.srt" "$seconds" "Réplique"
  write_srt "$base.eng.srt" "$seconds" "Line"
  ffmpeg -nostdin -v error -y \
    -f lavfi -i "testsrc2=size=320x180:rate=24:duration=$seconds" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
    -f lavfi -i "sine=frequency=660:sample_rate=48000:duration=$seconds" \
    -i "$base.fre.srt" -i "$base.eng.srt" -i "$base.chapters" \
    -map 0:v -map 1:a -map 2:a -map 3:s -map 4:s -map_metadata 5 -map_chapters 5 \
    -vf "hue=h=$hue,drawtext=$(fontopt)text='$label':x=10:y=10:fontsize=16:fontcolor=white:box=1:boxcolor=black@0.6,drawtext=$(fontopt)text='%{pts\:hms}':x=10:y=h-28:fontsize=14:fontcolor=white:box=1:boxcolor=black@0.6" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 24 -c:a aac -b:a 48k -c:s srt \
    -metadata:s:a:0 language=fre -metadata:s:a:0 title=Français \
    -metadata:s:a:1 language=eng -metadata:s:a:1 title=English \
    -metadata:s:s:0 language=fre -metadata:s:s:0 title=Français \
    -metadata:s:s:1 language=eng -metadata:s:s:1 title=English \
    "$work/$(basename "$name").tmp.mkv"
  mv -f "$work/$(basename "$name").tmp.mkv" "$dest"
}

film_chapters=("0:8000:Ouverture:opening" "8000:24000:Premier acte:" "24000:34000:Dénouement:" "34000:40000:Générique:credits")
episode_chapters=("0:8000:Intro:intro" "8000:31000:Épisode:" "31000:36000:Générique:credits")

i=0
for c in a b c d; do
  spawn make_clip "films/film-$c" "Film ${c^^}" "$FILM_SECONDS" $((i * 70)) "${film_chapters[@]}"
  i=$((i + 1))
done
# A longer film for the player's resume tests (not in the catalog).
spawn make_clip "films/film-long" "Film long" 90 300 "0:8000:Intro:intro" "8000:80000:Film:" "80000:90000:Générique:credits"
for c in a b c; do
  spawn make_clip "episodes/episode-$c" "Épisode ${c^^}" "$EPISODE_SECONDS" $((i * 70)) "${episode_chapters[@]}"
  i=$((i + 1))
done

make_trailer() {
  local dest=$out/media/trailers/trailer.webm
  [ -s "$dest" ] && return 0
  ffmpeg -nostdin -v error -y \
    -f lavfi -i "testsrc2=size=320x180:rate=10:duration=6" \
    -f lavfi -i "sine=frequency=523:sample_rate=48000:duration=6" \
    -vf "drawtext=$(fontopt)text='Bande-annonce':x=(w-tw)/2:y=h-34:fontsize=18:fontcolor=white:box=1:boxcolor=black@0.6" \
    -c:v libvpx -quality realtime -cpu-used 16 -b:v 300k -c:a libvorbis \
    "$work/trailer.tmp.webm"
  mv -f "$work/trailer.tmp.webm" "$dest"
}
spawn make_trailer

# make_live <channel> <label> <hue>
make_live() {
  local dir=$out/media/live/$1
  [ -s "$dir/index.m3u8" ] && return 0
  local tmp=$work/live-$1
  mkdir -p "$tmp"
  ffmpeg -nostdin -v error -y \
    -f lavfi -i "testsrc2=size=320x180:rate=24:duration=60" \
    -f lavfi -i "sine=frequency=330:sample_rate=48000:duration=60" \
    -vf "hue=h=$3,drawtext=$(fontopt)text='$2 · EN DIRECT':x=10:y=10:fontsize=16:fontcolor=white:box=1:boxcolor=red@0.7" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 48 -c:a aac -b:a 48k \
    -f hls -hls_time 4 -hls_playlist_type vod -hls_segment_filename "$tmp/seg%03d.ts" "$tmp/index.m3u8"
  mkdir -p "$dir"
  mv -f "$tmp"/seg*.ts "$dir"/
  mv -f "$tmp/index.m3u8" "$dir/index.m3u8"
}
spawn make_live velmora-info "Velmora Info" 200
spawn make_live cine-lumiere "Ciné Lumière" 40

# ---- Pictures ------------------------------------------------------------

# A colour pair from a text, so that each title keeps its own look (no fork:
# there are a couple of hundred pictures).
colours() {
  local text=$1 hash=7 code i
  for ((i = 0; i < ${#text}; i++)); do
    printf -v code '%d' "'${text:i:1}"
    hash=$(((hash * 31 + code) % 1000003))
  done
  local a=$((hash % 360)) b=$(((hash / 360) % 120 + 20))
  REPLY="hsl($a,55%,38%) hsl($(((a + b) % 360)),60%,12%)"
}

# Pictures are drawn in batches: one convert process draws many of them.
# ImageMagick's settings outlive the parentheses, so each picture sets its own.
fontargs=(); [ -n "$font" ] && fontargs=(-font "$font")
batch=(); moves=(); queued=0; picture_seq=0

# run_batch <count of convert arguments> <arguments...> <temporary destination>...
run_batch() {
  local n=$1; shift
  convert "${@:1:n}" -size 1x1 xc:none null: || return 1
  shift "$n"
  while [ $# -gt 1 ]; do mv -f "$1" "$2"; shift 2; done
}
flush_pictures() {
  [ "$queued" -gt 0 ] || return 0
  spawn run_batch "${#batch[@]}" "${batch[@]}" "${moves[@]}"
  batch=(); moves=(); queued=0
}
queue_picture() { # <file> <convert arguments drawing it>...
  local file=$1; shift
  picture_seq=$((picture_seq + 1))
  local tmp=$work/picture-$picture_seq.${file##*.}
  batch+=( \( "$@" -quality 85 -write "$tmp" +delete \) )
  moves+=("$tmp" "$file")
  queued=$((queued + 1))
  [ "$queued" -lt 16 ] || flush_pictures
}

# picture <file> <width> <height> <title> <caption>
picture() {
  local file=$1 w=$2 h=$3 title=$4 caption=$5
  [ -s "$file" ] && return 0
  colours "$title"; local c1 c2; read -r c1 c2 <<<"$REPLY"
  queue_picture "$file" -size "${w}x${h}" "gradient:$c1-$c2" \
    \( -size "$((w * 85 / 100))x$((h * 60 / 100))" -background none -fill '#F5F3EC' \
       "${fontargs[@]}" +pointsize -gravity center "caption:$title" \) \
    -gravity center -composite \
    -fill '#E8B54A' "${fontargs[@]}" -pointsize $((h / 22 > 10 ? h / 22 : 10)) -gravity south \
    -annotate +0+$((h / 20)) "$caption"
}

# portrait <file> <name>
portrait() {
  local file=$1 name=$2
  [ -s "$file" ] && return 0
  colours "$name"; local c1 c2; read -r c1 c2 <<<"$REPLY"
  local words initials=""
  read -r -a words <<<"${name//-/ }"
  initials=${words[0]:0:1}${words[1]:0:1}
  queue_picture "$file" -size 200x300 "gradient:$c1-$c2" \
    -gravity NorthWest -fill 'rgba(245,243,236,0.85)' -draw "circle 100,105 100,55" -draw "ellipse 100,290 80,95 180,360" \
    -fill '#131829' "${fontargs[@]}" -pointsize 36 -gravity north -annotate +0+82 "$initials"
}

img=$out/images
while IFS=$'\t' read -r id title year; do
  picture "$img/posters/$id.jpg" 300 450 "$title" "VELMORA · $year"
  picture "$img/backdrops/$id.jpg" 640 360 "$title" "VELMORA"
done < <(jq -r '.films[] | select(.artwork != false) | [.id, .title, (.year // "" | tostring)] | @tsv' "$catalog")
while IFS=$'\t' read -r id title year; do
  picture "$img/posters/$id.jpg" 300 450 "$title" "SÉRIE · $year"
  picture "$img/backdrops/$id.jpg" 640 360 "$title" "VELMORA"
done < <(jq -r '.series[] | [.id, .title, (.year | tostring)] | @tsv' "$catalog")
while IFS=$'\t' read -r id title season; do
  picture "$img/posters/$id-s$season.jpg" 300 450 "$title" "SAISON $season"
done < <(jq -r '.series[] | .id as $s | .title as $t | .seasons[] | [$s, $t, (.number | tostring)] | @tsv' "$catalog")
while IFS=$'\t' read -r id name code; do
  picture "$img/stills/$id.jpg" 320 180 "$name" "$code"
done < <(jq -r 'def two: tostring | if length < 2 then "0" + . else . end;
       .series[] | .id as $s | .seasons[] | .number as $n | .episodes | to_entries[]
       | [$s + "-s" + ($n | two) + "e" + ((.key + 1) | two), .value.name, ("S" + ($n | two) + "E" + ((.key + 1) | two))] | @tsv' "$catalog")
while IFS=$'\t' read -r id name; do
  picture "$img/posters/saga-$id.jpg" 300 450 "$name" "COLLECTION"
done < <(jq -r '.sagas[] | [(.id | tostring), .name] | @tsv' "$catalog")
while IFS=$'\t' read -r id name; do
  portrait "$img/people/$id.jpg" "$name"
done < <(jq -r '.people | to_entries[] | [.key, .value] | @tsv' "$catalog")
while IFS=$'\t' read -r id name; do
  picture "$img/libraries/$id.jpg" 480 270 "$name" "MÉDIATHÈQUE"
done < <(jq -r '.libraries[] | [.id, .name] | @tsv' "$catalog")
while IFS=$'\t' read -r id name; do
  picture "$img/logos/$id.png" 256 256 "$name" "TV"
done < <(jq -r '.channels[] | [.id, .name] | @tsv' "$catalog")
while IFS=$'\t' read -r id title year; do
  picture "$img/tmdb/$id.jpg" 300 450 "$title" "$year"
done < <(jq -r '.tmdbExtra[] | [(.tmdbId | tostring), .title, (.year | tostring)] | @tsv' "$catalog")
flush_pictures
wait

# ---- What the stand-in reads back ---------------------------------------

chapters_json() {
  local first=1
  printf '['
  for c in "$@"; do
    IFS=: read -r s e t k <<<"$c"
    [ $first = 1 ] || printf ','
    first=0
    if [ -n "$k" ]; then
      printf '{"title":"%s","startMs":%s,"endMs":%s,"type":"%s"}' "$t" "$s" "$e" "$k"
    else
      printf '{"title":"%s","startMs":%s,"endMs":%s}' "$t" "$s" "$e"
    fi
  done
  printf ']'
}
{
  printf '{"clips":{'
  first=1
  for c in a b c d; do
    [ $first = 1 ] || printf ','; first=0
    printf '"films/film-%s.mkv":{"durationSeconds":%d,"chapters":%s}' "$c" "$FILM_SECONDS" "$(chapters_json "${film_chapters[@]}")"
  done
  for c in a b c; do
    printf ',"episodes/episode-%s.mkv":{"durationSeconds":%d,"chapters":%s}' "$c" "$EPISODE_SECONDS" "$(chapters_json "${episode_chapters[@]}")"
  done
  printf '}}\n'
} > "$work/media.json"
jq . "$work/media.json" > /dev/null
mv -f "$work/media.json" "$out/media.json"

for f in "$out"/media/films/film-{a,b,c,d,long}.mkv "$out"/media/episodes/episode-{a,b,c}.mkv \
         "$out"/media/trailers/trailer.webm "$out"/media/live/{velmora-info,cine-lumiere}/index.m3u8; do
  [ -s "$f" ] || { echo "make_media.sh: $f n’a pas été créé" >&2; exit 1; }
done
rm -f "$out"/.complete-*
touch "$stamp"
