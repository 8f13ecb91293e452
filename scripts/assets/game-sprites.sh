#!/usr/bin/env bash
# The game's sprites, drawn into GENERATED/game/.   Usage: game-sprites.sh GENERATED
set -euo pipefail
source "$(dirname "$0")/output.bash"
out="$(output_folder "$1" game)"
python3 "$(dirname "$0")/game_sprites.py" "$out"
