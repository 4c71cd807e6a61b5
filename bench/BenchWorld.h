#pragma once
// A world of its own for one benchmark, with every module and one empty scene; it goes with the
// benchmark.
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"
#include "tests/support/Modules.h"

struct BenchWorld {
    BenchWorld() {
        engine::Log::SetConsole(false);
        world.MakeCurrent();
        enginetest::InstallAll(world);
        engine::SceneManager::Instance().CreateScene("Bench");
    }
    engine::World world;
};
