# Shared by run.sh and test.sh: quiet when all is in place, loud and named when a step fails.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

step() { STEP="$1"; }
fail() { echo "error: step '${STEP:-?}' failed${1:+: $1}" >&2; exit 1; }
trap 'fail "command exited with status $?"' ERR

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    fail "need root (or sudo) to run: $*"; fi
}

ensure_packages() {
  step "install packages"
  local missing=()
  while read -r pkg; do
    [ -z "$pkg" ] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done < "$ROOT/scripts/apt-packages.txt"
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get update -qq >/dev/null
    as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# build DIR [cmake args...]
build() {
  local dir="$1"; shift
  step "configure $dir"
  mkdir -p "$ROOT/$dir"
  if [ ! -f "$ROOT/$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$ROOT/$dir" -G Ninja "$@" >"$ROOT/$dir.configure.log" 2>&1 ||
      { tail -30 "$ROOT/$dir.configure.log" >&2; fail "see $dir.configure.log"; }
  fi
  step "build $dir"
  cmake --build "$ROOT/$dir" -j "$JOBS" >"$ROOT/$dir.build.log" 2>&1 ||
    { grep -E "error|Error" "$ROOT/$dir.build.log" | head -40 >&2; fail "see $dir.build.log"; }
}
