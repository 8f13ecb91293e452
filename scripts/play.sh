#!/usr/bin/env bash
# Starts the local backend (seeded once) and the built game against it (called by run.sh):
# in a window where a display exists, otherwise headless, autoplaying rounds with screenshots.
source "$(dirname "$0")/lib.sh"
bin="${SNORTLOCK_GAME_BIN:-$ROOT/build/release/apps/snortlock/snortlock}"
[ -x "$bin" ] || fail "the game binary is missing: $bin"
# A question about the game itself needs no backend and touches no folder.
for arg in "$@"; do
  case "$arg" in --help|-h|--version) exec "$bin" "$arg" ;; esac
done
url="$(bash "$ROOT/scripts/backend.sh" start "${SNORTLOCK_BACKEND_PORT:-0}")"
trap 'bash "$ROOT/scripts/backend.sh" stop >/dev/null 2>&1 || true' EXIT
echo "backend: $url (data in out/backend-data)"
player=(--backend "$url" --data-dir "$ROOT/out/player-data" --cache-dir "$ROOT/out/player-cache")

# The game's own exit status, with Ctrl+C and a termination (128 + the signal) told as the
# player's stop rather than a failure.
play() {
  local status=0
  "$@" || status=$?
  case "$status" in
    0) ;;
    130|143) echo "stopped by the player"; exit "$status" ;;
    *) return "$status" ;;
  esac
}

step "run the game"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${CI:-}" != true ]; then
  play "$bin" "${player[@]}" "$@" || fail "the game stopped with an error; log: out/player-data/snortlock.log"
  exit 0
fi
shots="$ROOT/out/screenshots"
rm -rf "$shots" && mkdir -p "$shots"
if [ $# -eq 0 ]; then set -- --autoplay 5; fi
play "$bin" --headless "${player[@]}" --screenshots "$shots" "$@" 2>"$ROOT/out/game.log" ||
  { tail -20 "$ROOT/out/game.log" >&2; fail "the game stopped with an error; log: out/game.log"; }
echo "headless run done: screenshots in $shots, the game's log in out/game.log"
