#!/usr/bin/env bash
# The local backend for run.sh:
#   scripts/backend.sh start [PORT]   seed the data folder once, start the server in the
#                                     background (PORT 0 or none: a free port), print its base URL
#   scripts/backend.sh stop           stop it (SIGTERM, then wait)
# The data folder is $SNORTLOCK_BACKEND_DATA, by default out/backend-data.
source "$(dirname "$0")/lib.sh"
BIN="${SNORTLOCK_BACKEND_BIN:-$ROOT/build/release/apps/snortlock-backend/snortlock-backend}"
DATA="${SNORTLOCK_BACKEND_DATA:-$ROOT/out/backend-data}"
# The sample media the build made in the server's build folder.
MEDIA="$(dirname "$BIN")/../../assets/generated/backend"
PIDFILE="$DATA/server.pid"

running() { [ -f "$PIDFILE" ] && kill -0 "$(cat "$PIDFILE")" 2>/dev/null; }

start() {
  local port="${1:-0}"
  step "start the backend"
  [ -x "$BIN" ] || fail "the backend binary is missing: $BIN"
  if running; then cat "$DATA/server.url"; return 0; fi
  mkdir -p "$DATA"
  if [ ! -f "$DATA/.seeded" ]; then
    step "seed the backend"
    "$BIN" seed --data "$DATA" --media "$MEDIA" >/dev/null
    touch "$DATA/.seeded"
  fi
  step "start the backend"
  local out="$DATA/server.out"
  : >"$out"
  nohup "$BIN" serve --data "$DATA" --port "$port" >"$out" 2>"$DATA/server.log" </dev/null &
  echo $! >"$PIDFILE"
  for _ in $(seq 100); do
    if grep -q "^listening on " "$out"; then sed -n 's/^listening on //p' "$out" | head -1; return 0; fi
    running || break
    sleep 0.1
  done
  fail "the backend did not start; see $DATA/server.log"
}

stop() {
  step "stop the backend"
  running || { rm -f "$PIDFILE"; return 0; }
  local pid; pid="$(cat "$PIDFILE")"
  kill -TERM "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the backend (pid $pid) did not stop"
  rm -f "$PIDFILE"
}

case "${1:-}" in
  start) start "${2:-0}" ;;
  stop) stop ;;
  *) echo "usage: $0 start [PORT] | stop" >&2; exit 2 ;;
esac
