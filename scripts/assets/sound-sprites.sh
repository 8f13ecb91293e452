#!/usr/bin/env bash
# The icons of the sound settings panel, drawn into GENERATED/sound-ui/.   Usage: sound-sprites.sh GENERATED
set -euo pipefail
out="$1/sound-ui"
rm -rf "$out"
python3 "$(dirname "$0")/sound_sprites.py" "$out"
