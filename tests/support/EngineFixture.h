#pragma once
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"

// Every test starts from an empty world on the simulated clock (1/60 s frames), and leaves none behind
// for the next test of the program.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsole(false);
        engine::Engine::Instance().Reset();
        engine::SceneManager::Instance().CreateScene("Test");
    }
    void TearDown() override { engine::Engine::Instance().Reset(); }
    engine::Engine& eng() { return engine::Engine::Instance(); }
};
