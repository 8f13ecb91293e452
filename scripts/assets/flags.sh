#!/usr/bin/env bash
# The flags of the language switch, drawn once into assets/generated/flags/.
set -euo pipefail
root="$1"
out="$root/assets/generated/flags"
[ -f "$out/.done-v1" ] && exit 0
python3 "$root/scripts/assets/flags.py" "$out"
touch "$out/.done-v1"
