#!/usr/bin/env bash
# Makes the backend's sample content with ffmpeg: short clips (colour pattern, tone, label),
# promotion videos and house-ad creatives, into GENERATED/backend/.   Usage: sample-content.sh GENERATED
set -euo pipefail
source "$(dirname "$0")/output.bash"
OUT="$(output_folder "$1" backend)"

FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
label() { printf "drawtext=fontfile=%s:text='%s':fontsize=%s:fontcolor=white:box=1:boxcolor=black@0.6:x=(w-text_w)/2:y=(h-text_h)/2" "$FONT" "$1" "$2"; }

# video OUT LABEL HUE SECONDS TONE_HZ [WIDTH HEIGHT]
video() {
  local out="$1" text="$2" hue="$3" seconds="$4" tone="$5" size="${6:-360}x${7:-640}"
  mkdir -p "$(dirname "$out")"
  ffmpeg -nostdin -loglevel error -y \
    -f lavfi -i "testsrc2=size=$size:rate=25:duration=$seconds" \
    -f lavfi -i "sine=frequency=$tone:sample_rate=44100:duration=$seconds" \
    -vf "hue=h=$hue,$(label "$text" 36)" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 64k -shortest -movflags +faststart \
    "$out.part.mp4"
  mv "$out.part.mp4" "$out"
}

# image OUT LABEL COLOUR WIDTH HEIGHT
image() {
  local out="$1"
  mkdir -p "$(dirname "$out")"
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "color=c=$3:size=$4x$5" -frames:v 1 \
    -vf "$(label "$2" $(( $5 / 3 < 40 ? $5 / 3 : 40 )))" "$out.part.png"
  mv "$out.part.png" "$out"
}

for i in 1 2 3 4 5 6 7 8; do
  video "$OUT/clips/regular/clip0$i.mp4" "Prank clip $i" $((i * 40)) 3 $((300 + i * 40))
done
for i in 1 2; do
  video "$OUT/clips/special/special0$i.mp4" "Special clip $i" $((i * 90 + 20)) 3 $((700 + i * 50))
done
for game in snortlock skyrun tidepool; do
  for v in 1 2; do
    video "$OUT/promos/$game/v$v.mp4" "$game promo $v" $((v * 60)) 2 $((500 + v * 100))
  done
done
video "$OUT/ads/interstitial.mp4" "House ad" 200 3 880
video "$OUT/ads/rewarded.mp4" "Rewarded house ad" 250 5 660
image "$OUT/ads/interstitial.png" "House ad" "0x2a6fdb" 360 640
image "$OUT/ads/banner.png" "House banner" "0xdb6f2a" 320 50
