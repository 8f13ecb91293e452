#!/usr/bin/env bash
# The systemd unit in deploy/ parses and names no unknown option (with this build's server in
# place of the installed path). Usage: verify-unit.sh BUILD SOURCE
set -euo pipefail
build="$1" source="$2"
if ! command -v systemd-analyze >/dev/null; then echo "systemd-analyze missing: not checked"; exit 0; fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
sed "s|/opt/snortlock/bin/snortlock-backend|$build/apps/snortlock-backend/snortlock-backend|" \
  "$source/deploy/snortlock-backend.service" > "$scratch/snortlock-backend.service"
out="$(systemd-analyze verify "$scratch/snortlock-backend.service" 2>&1 || true)"
if [ -n "$out" ]; then echo "$out"; echo "0 passed, 1 failed"; exit 1; fi
echo "1 passed, 0 failed"
