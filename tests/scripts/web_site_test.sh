#!/usr/bin/env bash
# scripts/web_site on a small build: the hashed names follow the content, the page and the service
# worker name exactly the files the site holds, the compressed copies hold the same bytes, a rebuild
# leaves nothing of the old site, and bad input is one line and exit 2.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
site_script="$repo/scripts/web_site"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

out="$work/out"
mkdir -p "$out"
# Large and repetitive enough that gzip makes each smaller.
for name in tumbra.js tumbra.wasm tumbra.data; do
  for i in $(seq 200); do echo "$name line $i"; done > "$out/$name"
done
site="$work/site"
"$site_script" "$out" "$repo/web" "$site" > /dev/null

for name in tumbra.js tumbra.wasm tumbra.data; do
  hash=$(sha256sum "$out/$name" | cut -c1-12)
  hashed="${name%.*}.$hash.${name##*.}"
  [ -f "$site/$hashed" ] || fail "$hashed is not in the site"
  cmp -s "$out/$name" "$site/$hashed" || fail "$hashed does not hold $name"
  grep -q "\"$hashed\"" "$site/index.html" || fail "index.html does not name $hashed"
  grep -q "\"$hashed\"" "$site/sw.js" || fail "sw.js does not keep $hashed"
done
grep -q '@[A-Z_]*@' "$site/index.html" "$site/sw.js" && fail "a placeholder is left in the page or the worker"
# Every file the worker keeps is there, and every file the page names.
files=$(sed -n 's/^const FILES = \[\(.*\)\];$/\1/p' "$site/sw.js" | tr -d '",' )
[ -n "$files" ] || fail "sw.js lists no files"
for file in $files; do
  [ "$file" = ./ ] && continue
  [ -f "$site/$file" ] || fail "sw.js keeps $file, which the site lacks"
done
for file in $(grep -o '\(href\|src\|data-game-\(script\|wasm\|data\)\)="[^"]*"' "$site/index.html" | sed 's/.*="\(.*\)"/\1/'); do
  [ -f "$site/$file" ] || fail "index.html names $file, which the site lacks"
done
for packed in "$site"/*.gz; do
  cmp -s <(gzip -dc "$packed") "${packed%.gz}" || fail "$(basename "$packed") does not hold its file"
done
[ -f "$site/tumbra.$(sha256sum "$out/tumbra.wasm" | cut -c1-12).wasm.gz" ] || fail "the wasm has no .gz copy"

# Another build: new names, a new version, and nothing of the old site left.
version() { sed -n "s/^const VERSION = '\(.*\)';$/\1/p" "$site/sw.js"; }
before=$(version)
old_wasm=$(ls "$site" | grep '^tumbra\.[0-9a-f]*\.wasm$')
echo "another build" >> "$out/tumbra.wasm"
"$site_script" "$out" "$repo/web" "$site" > /dev/null
[ "$(version)" != "$before" ] || fail "the service worker's version did not change with the wasm"
[ ! -e "$site/$old_wasm" ] || fail "the old $old_wasm is still in the site"

# Bad input: one line on standard error, exit 2, no site written.
cases=(
  "missing wasm|$work/empty|$repo/web"
  "missing page|$out|$work/empty"
)
mkdir -p "$work/empty"
for entry in "${cases[@]}"; do
  IFS='|' read -r what from web <<<"$entry"
  set +e
  message=$("$site_script" "$from" "$web" "$work/bad-site" 2>&1 >/dev/null)
  code=$?
  set -e
  [ "$code" -eq 2 ] || fail "$what: exit $code, not 2"
  [ "$(printf '%s\n' "$message" | wc -l)" -eq 1 ] || fail "$what: not one line: $message"
  [ ! -e "$work/bad-site" ] || fail "$what: a site was written"
done
set +e
"$site_script" "$out" 2> /dev/null
[ $? -eq 2 ] || fail "too few arguments: not exit 2"
set -e

[ "$failures" -eq 0 ] && echo "web_site: every check holds"
exit $((failures > 0))
