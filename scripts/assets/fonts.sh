#!/usr/bin/env bash
# Copies the fonts the game draws with from Debian's font packages into GENERATED/fonts/.
# Noto Naskh Arabic carries the Arabic presentation forms (U+FE70..U+FEFF) the right-to-left
# labels need; DejaVu Sans has them too and is the fallback. Plain labels draw shaped Arabic in
# DejaVu Sans and take the combined shadda forms (U+FC5E..U+FC62), which it lacks, from Noto Naskh.
# Usage: fonts.sh GENERATED
set -euo pipefail
source "$(dirname "$0")/output.bash"
out="$(output_folder "$1" fonts)"
fonts=(
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  /usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf
  /usr/share/fonts/truetype/noto/NotoNaskhArabic-Bold.ttf
)
for font in "${fonts[@]}"; do
  if [ ! -f "$font" ]; then
    echo "fonts.sh: missing $font (packages fonts-dejavu-core, fonts-noto-core)" >&2
    exit 1
  fi
  cp "$font" "$out/"
done
