#pragma once
// An empty world on the simulated clock with a quiet console, a log capture, and helpers that build
// objects the way the scene builders do: settings first, then activation.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "tests/support/FullWorldFixture.h"

class FramesTest : public FullWorldTest {
protected:
    void SetUp() override {
        FullWorldTest::SetUp();
        log = std::make_unique<engine::LogCapture>();
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        log.reset();
        FullWorldTest::TearDown();
    }
    // An inactive object, to be filled and then activated.
    static engine::GameObject& Inactive(const std::string& name, engine::Transform* parent = nullptr) {
        engine::GameObject& go = engine::GameObject::Create(name, parent);
        go.SetActive(false);
        return go;
    }
    static void Step(int frames = 1) { engine::Engine::Instance().StepFrames(frames); }
    static void Seconds(double s) { engine::Engine::Instance().StepSeconds(s); }
    size_t CountLines(const std::string& text) const {
        size_t n = 0;
        for (const auto& line : log->Lines())
            if (line.text.find(text) != std::string::npos) ++n;
        return n;
    }

    std::unique_ptr<engine::LogCapture> log;
};
