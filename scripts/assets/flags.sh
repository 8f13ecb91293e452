#!/usr/bin/env bash
# The flags of the language switch, drawn into GENERATED/flags/.   Usage: flags.sh GENERATED
set -euo pipefail
out="$1/flags"
rm -rf "$out"
python3 "$(dirname "$0")/flags.py" "$out"
