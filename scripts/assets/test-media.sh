#!/usr/bin/env bash
# Clips for the media tests and benchmarks, made with ffmpeg (no downloads):
#   pattern.mp4   720p H.264 + AAC, 2 s: top-left red, top-right blue, bottom band green, 440 Hz tone
#   short.mp4     the same pattern, 0.4 s
#   motion.mp4    720p H.264 + AAC, 3 s of a moving test picture (benchmarks)
#   square.mp4    360x360 white, 1 s (scaling into a wider frame)
#   empty.mp4     zero bytes
#   truncated.mp4 the first half of pattern.mp4 (its index is at the end, so it is gone)
#   text.mp4      a text file with a clip's name
# Usage: test-media.sh GENERATED  (into GENERATED/test-media)
set -euo pipefail
source "$(dirname "$0")/output.bash"
out="$(output_folder "$1" test-media)"
tmp="$(mktemp -d "$out/.tmp.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

pattern="drawbox=x=640:y=0:w=640:h=540:color=0x0000FF:t=fill,drawbox=x=0:y=540:w=1280:h=180:color=0x00FF00:t=fill"
clip() { # NAME SECONDS
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "color=c=0xFF0000:s=1280x720:r=30:d=$2,$pattern" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$2" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 96k -shortest "$tmp/$1"
}
clip pattern.mp4 2
clip short.mp4 0.4
ffmpeg -nostdin -hide_banner -loglevel error -y \
  -f lavfi -i "testsrc2=size=1280x720:rate=30:duration=3" -f lavfi -i "sine=frequency=660:sample_rate=48000:duration=3" \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 96k -shortest "$tmp/motion.mp4"
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "color=c=white:s=360x360:r=30:d=1" \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p "$tmp/square.mp4"
: > "$tmp/empty.mp4"
size=$(stat -c %s "$tmp/pattern.mp4")
head -c $((size / 2)) "$tmp/pattern.mp4" > "$tmp/truncated.mp4"
printf 'This is not a clip.\nJust text in a file named like one.\n' > "$tmp/text.mp4"

mv "$tmp"/*.mp4 "$out/"
