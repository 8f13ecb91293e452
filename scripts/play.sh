#!/usr/bin/env bash
# Starts the local backend (seeded once) and the built game against it (called by run.sh):
# in a window where a display exists, otherwise headless, autoplaying rounds with screenshots.
source "$(dirname "$0")/lib.sh"
bin="$ROOT/build/release/apps/snortlock/snortlock"
[ -x "$bin" ] || fail "the game binary is missing: $bin"
url="$(bash "$ROOT/scripts/backend.sh" start "${SNORTLOCK_BACKEND_PORT:-0}")"
trap 'bash "$ROOT/scripts/backend.sh" stop >/dev/null 2>&1 || true' EXIT
echo "backend: $url (data in out/backend-data)"
player=(--backend "$url" --data-dir "$ROOT/out/player-data" --cache-dir "$ROOT/out/player-cache")
step "run the game"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${CI:-}" != true ]; then
  exec "$bin" "${player[@]}" "$@"
fi
shots="$ROOT/out/screenshots"
rm -rf "$shots" && mkdir -p "$shots"
if [ $# -eq 0 ]; then set -- --autoplay 5; fi
"$bin" --headless "${player[@]}" --screenshots "$shots" "$@" 2>"$ROOT/out/game.log" ||
  { tail -20 "$ROOT/out/game.log" >&2; fail "the game stopped with an error; log: out/game.log"; }
echo "headless run done: screenshots in $shots, the game's log in out/game.log"
