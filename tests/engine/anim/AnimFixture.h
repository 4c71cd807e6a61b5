/*
 * Gives animation tests a world that holds the render system, the animation library and the
 * animation system, plus a helper that parses a state machine from JSON text.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/detail/AnimationLoader.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Modules.h"

// A world with animation and rendering, and a way to build machines from text.
class AnimTest : public EngineTest {
protected:
    void Install(engine::World& w) override {
        w.Install<engine::RenderSystem>(enginetest::kDesignSize);
        w.Install<engine::AnimationLibrary>();
        w.Install<engine::AnimationSystem>();
    }
    // A rejected definition only records a test failure with the first message, so the test
    // carries on with whatever the parser left in the controller. Text that is not JSON at all
    // throws from nlohmann's parse before that.
    static std::shared_ptr<const engine::AnimatorController> Machine(const std::string& text) {
        auto c = std::make_shared<engine::AnimatorController>();
        std::vector<std::string> errors;
        bool ok = engine::ParseAnimatorController(nlohmann::json::parse(text), "test.json", *c, errors);
        EXPECT_TRUE(ok) << (errors.empty() ? "" : errors.front());
        c->name = "test";
        return c;
    }
};
