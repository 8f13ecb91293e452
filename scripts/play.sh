#!/usr/bin/env bash
# Starts the built game (called by run.sh after the build).
source "$(dirname "$0")/lib.sh"
bin="$ROOT/build/release/apps/snortlock/snortlock"
[ -x "$bin" ] || fail "the game binary is missing: $bin"
shots="$ROOT/out/screenshots"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${CI:-}" != true ]; then
  exec "$bin" "$@"
fi
mkdir -p "$shots"
"$bin" --headless --scene Demo --frames 120 --screenshots "$shots" "$@"
echo "headless run: screenshots in $shots"
