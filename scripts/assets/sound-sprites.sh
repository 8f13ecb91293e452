#!/usr/bin/env bash
# The icons of the sound settings panel, drawn into GENERATED/sound-ui/.   Usage: sound-sprites.sh GENERATED
set -euo pipefail
source "$(dirname "$0")/output.bash"
out="$(output_folder "$1" sound-ui)"
python3 "$(dirname "$0")/sound_sprites.py" "$out"
