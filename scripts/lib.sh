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

# The build folder of a configure preset of CMakePresets.json: build/PRESET, or
# $SNORTLOCK_BUILD_DIR when set (any folder, in the tree or out of it).
build_dir() { echo "${SNORTLOCK_BUILD_DIR:-$ROOT/build/$1}"; }

# build PRESET: configures the preset's folder once, then builds it. With ccache, a rebuild
# in a fresh checkout reuses the objects of any other checkout (paths taken relative to it)
# that need no precompiled header; those that use one are cached within their build folder.
build() {
  local preset="$1" dir
  dir="$(build_dir "$preset")"
  if command -v ccache >/dev/null; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
    # What ccache needs to cache a compile that uses a precompiled header.
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  fi
  step "configure $preset"
  mkdir -p "$dir"
  if [ ! -f "$dir/build.ninja" ]; then
    (cd "$ROOT" && cmake --preset "$preset" -B "$dir") >"$dir.configure.log" 2>&1 ||
      { tail -30 "$dir.configure.log" >&2; fail "see $dir.configure.log"; }
  fi
  step "build $preset"
  cmake --build "$dir" -j "$JOBS" >"$dir.build.log" 2>&1 ||
    { grep -E "error|Error" "$dir.build.log" | head -40 >&2; fail "see $dir.build.log"; }
}
