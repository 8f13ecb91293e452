#!/usr/bin/env bash
# The studio page in a real browser: Debian's Chromium driven by playwright-core, which npm
# installs into the build folder (no browser download). Usage: run-browser-test.sh BUILD SOURCE
set -euo pipefail
build="$1" source="$2" assets="$3"
modules="$build/tests/node"
version=1.66.1
if ! grep -q "\"version\": \"$version\"" "$modules/node_modules/playwright-core/package.json" 2>/dev/null; then
  mkdir -p "$modules"
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --prefix "$modules" --no-audit --no-fund --silent "playwright-core@$version" >/dev/null
fi
export NODE_PATH="$modules/node_modules"
exec node "$source/tests/backend/studio/studio-browser.cjs" "$build" "$assets/generated/backend"
