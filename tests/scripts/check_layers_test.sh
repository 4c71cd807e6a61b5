#!/usr/bin/env bash
# scripts/check_layers on small trees: each case adds one file (or one line of src/CMakeLists.txt) to
# a clean tree and says whether the check must pass or fail.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# expected | file | its include
cases=(
  "pass|src/core/Bus.h|util/Text.h"
  "pass|src/ui/Panel.h|course/Ground.h"
  "pass|src/boot/Boot.cpp|ui/Panel.h"
  "pass|engine/ui/Button.h|engine/scene/Component.h"
  "pass|backend/http/Server.h|backend/store/Store.h"
  "fail|src/util/Text.cpp|core/Bus.h"
  "fail|src/core/Bus.cpp|audio/Sound.h"
  "fail|src/audio/Sound.cpp|ui/Panel.h"
  "fail|src/audio/Sound.cpp|services/Ads.h"
  "fail|src/ui/Panel.cpp|boot/Boot.h"
  "fail|engine/ui/Button.cpp|ui/Panel.h"
  "fail|engine/ui/Button.cpp|src/core/Bus.h"
  "fail|engine/net/Http.cpp|backend/store/Store.h"
  "fail|backend/http/Server.cpp|core/Bus.h"
  "fail|src/tools/Tool.h|util/Text.h"
  "pass|src/cloud/Client.cpp|protocol/Path.h"
  "pass|backend/http/Server.cpp|protocol/Path.h"
  "pass|protocol/Path.cpp|protocol/Path.h"
  "fail|src/cloud/Client.cpp|backend/store/Store.h"
  "fail|protocol/Path.cpp|backend/store/Store.h"
  "fail|protocol/Path.cpp|engine/scene/Component.h"
  "fail|protocol/Path.cpp|core/Bus.h"
  "fail|protocol/Path.cpp|src/core/Bus.h"
  "pass|src/course/Ground.cpp|look/Style.h"
  "pass|src/runners/Runner.cpp|course/Ground.h"
  "pass|src/flow/Run.cpp|runners/Runner.h"
  "pass|src/bot/Bot.cpp|flow/Run.h"
  "fail|src/look/Style.cpp|course/Ground.h"
  "fail|src/course/Ground.cpp|runners/Runner.h"
  "fail|src/runners/Runner.cpp|ui/Panel.h"
  "fail|src/ui/Panel.cpp|flow/Run.h"
  "fail|src/flow/Run.cpp|bot/Bot.h"
  "fail|src/boot/Boot.cpp|bot/Bot.h"
  "pass|engine/physics/World.cpp|engine/physics/detail/Tracker.h"
  "pass|engine/scene/Engine.cpp|engine/tween/detail/Manager.h"
  "pass|tests/engine/physics/TrackerTest.cpp|engine/physics/detail/Tracker.h"
  "pass|bench/PhysicsBench.cpp|engine/physics/detail/Tracker.h"
  "fail|src/course/Ground.cpp|engine/physics/detail/Tracker.h"
  "fail|apps/tumbra/main.cpp|engine/audio/detail/Device.h"
  "fail|backend/http/Server.cpp|engine/net/detail/Submit.h"
)

# expected | a line of src/CMakeLists.txt
links=(
  "pass|tumbra_game_folder(flow LIBS tumbra_game_runners tumbra_game_ui)"
  "pass|tumbra_game_folder(course LIBS \${services} tumbra_game_look)"
  "fail|tumbra_game_folder(course LIBS tumbra_game_look tumbra_game_runners)"
  "fail|tumbra_game_folder(ui LIBS tumbra_game_flow)"
  "fail|tumbra_game_folder(boot LIBS tumbra_game_bot)"
  "fail|tumbra_game_folder(core LIBS tumbra_game_audio)"
)

clean_tree() {
  tree="$work/tree"
  rm -rf "$tree"
  for existing in src/util/Text.h src/core/Bus.h src/audio/Sound.h src/services/Ads.h src/ui/Panel.h \
    src/course/Ground.h src/boot/Boot.h src/cloud/Client.h engine/scene/Component.h backend/store/Store.h \
    protocol/Path.h src/look/Style.h src/runners/Runner.h src/flow/Run.h src/bot/Bot.h; do
    mkdir -p "$tree/$(dirname "$existing")"
    echo '#pragma once' >"$tree/$existing"
  done
}

failures=0
# Runs the check on the tree and counts a failure when it did not do as expected.
expect() {
  local expected="$1" what="$2" got
  if "$check" "$tree" >/dev/null 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "$what: expected the check to $expected, it did $got"
    failures=$((failures + 1))
  fi
}

for entry in "${cases[@]}"; do
  IFS='|' read -r expected file include <<<"$entry"
  clean_tree
  mkdir -p "$tree/$(dirname "$file")"
  printf '#include <string>\n#include "%s"\n' "$include" >>"$tree/$file"
  expect "$expected" "$file including $include"
done
for entry in "${links[@]}"; do
  IFS='|' read -r expected link <<<"$entry"
  clean_tree
  echo "$link" >"$tree/src/CMakeLists.txt"
  expect "$expected" "src/CMakeLists.txt with $link"
done
exit $((failures > 0))
