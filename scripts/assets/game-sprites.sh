#!/usr/bin/env bash
# The game's sprites, drawn once into assets/generated/game/.
set -euo pipefail
root="$1"
out="$root/assets/generated/game"
[ -f "$out/.done-v2" ] && exit 0
python3 "$root/scripts/assets/game_sprites.py" "$out"
touch "$out/.done-v2"
