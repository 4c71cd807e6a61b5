#!/usr/bin/env bash
# The web game's aims in Debian's Chromium headless on loopback (see bench/web_page.js):
#   bench/web_page.sh                       builds the web game and the server, then measures
#   bench/web_page.sh --heap-minutes 1      a shorter autoplay for the heap figure
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d tests/web/node_modules/puppeteer-core ] || (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
scripts/build_web
[ -f build/release/CMakeCache.txt ] || cmake --preset release -DTUMBRA_TESTS=OFF -DTUMBRA_BENCH=OFF > /dev/null
cmake --build build/release --parallel 3 --target tumbra-server
TUMBRA_SERVER="$PWD/build/release/bin/tumbra-server" exec node bench/web_page.js build/web/site "$@"
