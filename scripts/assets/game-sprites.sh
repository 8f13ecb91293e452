#!/usr/bin/env bash
# The game's sprites, drawn into GENERATED/game/.   Usage: game-sprites.sh GENERATED
set -euo pipefail
out="$1/game"
rm -rf "$out"
python3 "$(dirname "$0")/game_sprites.py" "$out"
