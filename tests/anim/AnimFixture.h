/*
 * Gives each animation test a freshly reset engine holding one scene, and resets it again
 * afterwards because the engine is a single instance shared by all tests in the process. Machine
 * turns JSON text into a controller that tests can share but not change.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/AnimationLoader.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"

// An empty world on the simulated clock (1/60 s frames) and a way to build machines from text.
class AnimTest : public ::testing::Test {
protected:
    // The reset comes before CreateScene, so the new scene belongs to the clean world.
    void SetUp() override {
        engine::Log::SetConsole(false);
        engine::Engine::Instance().Reset();
        engine::SceneManager::Instance().CreateScene("Test");
    }
    void TearDown() override { engine::Engine::Instance().Reset(); }
    engine::Engine& eng() { return engine::Engine::Instance(); }

    static std::shared_ptr<const engine::AnimatorController> Machine(const std::string& text) {
        auto c = std::make_shared<engine::AnimatorController>();
        std::vector<std::string> errors;
        bool ok = engine::ParseAnimatorController(nlohmann::json::parse(text), "test.json", *c, errors);
        // ASSERT_TRUE can't be used in a function that returns a value, so a failed parse marks
        // the test failed and still returns the controller.
        EXPECT_TRUE(ok) << (errors.empty() ? "" : errors.front());
        c->name = "test";
        return c;
    }
};
