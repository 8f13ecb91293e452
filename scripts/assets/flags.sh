#!/usr/bin/env bash
# The flags of the language switch, drawn into GENERATED/flags/.   Usage: flags.sh GENERATED
set -euo pipefail
source "$(dirname "$0")/output.bash"
out="$(output_folder "$1" flags)"
python3 "$(dirname "$0")/flags.py" "$out"
