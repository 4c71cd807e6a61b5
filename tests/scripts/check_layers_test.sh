#!/usr/bin/env bash
# scripts/check_layers on small trees: each case adds one file to a clean tree and says whether the
# check must pass or fail.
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

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r expected file include <<<"$entry"
  tree="$work/tree"
  rm -rf "$tree"
  for existing in src/util/Text.h src/core/Bus.h src/audio/Sound.h src/services/Ads.h src/ui/Panel.h \
    src/course/Ground.h src/boot/Boot.h src/cloud/Client.h engine/scene/Component.h backend/store/Store.h \
    protocol/Path.h src/look/Style.h src/runners/Runner.h src/flow/Run.h src/bot/Bot.h; do
    mkdir -p "$tree/$(dirname "$existing")"
    echo '#pragma once' >"$tree/$existing"
  done
  mkdir -p "$tree/$(dirname "$file")"
  printf '#include <string>\n#include "%s"\n' "$include" >>"$tree/$file"
  if "$check" "$tree" >/dev/null 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "$file including $include: expected the check to $expected, it did $got"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
