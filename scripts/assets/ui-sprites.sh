#!/usr/bin/env bash
# Draws the UI sprites of the demo and the screens (white shapes with soft edges, tinted by
# the images that show them) into GENERATED/ui with ffmpeg's pixel expressions.
# Usage: ui-sprites.sh GENERATED
set -euo pipefail
source "$(dirname "$0")/output.bash"
out="$(output_folder "$1" ui)"
command -v ffmpeg >/dev/null || { echo "ui-sprites.sh: ffmpeg is missing (package ffmpeg)" >&2; exit 1; }

# draw NAME WIDTH HEIGHT ALPHA-EXPRESSION (of X, Y; 0..1 coverage)
draw() {
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=white:s=$2x$3,format=rgba" \
    -vf "geq=r=255:g=255:b=255:a='255*clip($4,0,1)'" -frames:v 1 "$out/$1.png"
}
# Coverage of a rectangle of W x H with corner radius R, centred in the image.
rounded() { echo "$3+0.5-hypot(max(abs(X-($1-1)/2)-($1/2-$3),0),max(abs(Y-($2-1)/2)-($2/2-$3),0))"; }

draw rounded 64 64 "$(rounded 64 64 24)"          # panels and buttons: nine-slice border 26
draw pill 64 32 "$(rounded 64 32 16)"             # slider tracks and fills: border 16
draw circle 64 64 "32-hypot(X-31.5,Y-31.5)"       # knobs and dots
draw bar 320 28 "$(rounded 320 28 14)"            # horizontal fill bars (filled images stretch)
draw vbar 28 136 "$(rounded 28 136 14)"           # vertical fill bars
draw ring 128 128 "min(64-hypot(X-63.5,Y-63.5),hypot(X-63.5,Y-63.5)-46)"  # radial fills
