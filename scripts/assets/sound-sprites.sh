#!/usr/bin/env bash
# The icons of the sound settings panel, drawn once into assets/generated/sound-ui/.
set -euo pipefail
root="$1"
out="$root/assets/generated/sound-ui"
[ -f "$out/.done" ] && exit 0
python3 "$root/scripts/assets/sound_sprites.py" "$out"
touch "$out/.done"
