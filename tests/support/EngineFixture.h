#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"

// Every test starts from a world of its own on the simulated clock (1/60 s frames), with the modules
// its fixture installs and one empty scene; the world goes when the test ends.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsole(false);
        NewWorld();
    }
    void TearDown() override { world_.reset(); }
    // The modules of the fixture's world: the core alone unless a fixture installs more.
    virtual void Install(engine::World&) {}
    // A fresh world in place of the current one (cases of a table that each start from nothing).
    void NewWorld() {
        world_.reset();
        world_ = std::make_unique<engine::World>();
        world_->MakeCurrent();
        Install(*world_);
        engine::SceneManager::Instance().CreateScene("Test");
    }
    engine::World& world() { return *world_; }
    engine::Engine& eng() { return engine::Engine::Instance(); }

private:
    std::unique_ptr<engine::World> world_;
};
