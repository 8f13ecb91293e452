#!/usr/bin/env bash
# Draws the splash logo into GENERATED/logo/.   Usage: logo.sh GENERATED
set -euo pipefail
source "$(dirname "$0")/output.bash"
out="$(output_folder "$1" logo)"
python3 "$(dirname "$0")/logo.py" "$out/logo.png"
