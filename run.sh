#!/usr/bin/env bash
# Installs what the game needs, builds it (Release) and runs it: in a window where a display
# exists, otherwise headless, writing screenshots.
source "$(dirname "$0")/scripts/lib.sh"
ensure_packages
build release
step "run the game"
exec bash "$ROOT/scripts/play.sh" "$@"
