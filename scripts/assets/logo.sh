#!/usr/bin/env bash
# Draws the splash logo into assets/generated/logo (redrawn only when the drawing changes).
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
out="$root/assets/generated/logo"
script="$root/scripts/assets/logo.py"
mkdir -p "$out"
if [ ! -f "$out/logo.png" ] || [ "$script" -nt "$out/logo.png" ]; then
  python3 "$script" "$out/logo.png.part"
  mv "$out/logo.png.part" "$out/logo.png"
fi
