#!/usr/bin/env bash
# Draws the splash logo into GENERATED/logo/.   Usage: logo.sh GENERATED
set -euo pipefail
out="$1/logo"
rm -rf "$out"
mkdir -p "$out"
python3 "$(dirname "$0")/logo.py" "$out/logo.png"
