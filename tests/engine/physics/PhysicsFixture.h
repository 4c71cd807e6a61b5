/*
 * Runs physics tests in a world where each frame is one physics step of 0.02 s, and logs the
 * contact notices that objects receive. A test builds its objects with Box and Body, attaches a
 * Recorder to those it wants to hear, advances with Steps and reads the result through Only. The
 * recorders made by Record share the fixture's one log, so lines from different objects stand in
 * the order of delivery. A Recorder can also run a test's own hook in the middle of that delivery.
 */
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "tests/support/EngineFixture.h"

// Writes every notice it gets as "<own object>:<kind>:<other object>" into a shared list.
class Recorder : public engine::Component {
    TUMBRA_COMPONENT(Recorder)
public:
    // Without a list nothing is written, but lastEnter and the hooks still work.
    explicit Recorder(std::vector<std::string>* out = nullptr) : out_(out) {}

    std::function<void(const engine::Collision2D&)> onCollisionEnter;
    std::function<void(engine::Collider2D&)> onTriggerEnter;
    std::function<void()> onStay;
    engine::Collision2D lastEnter;

    void OnCollisionEnter2D(const engine::Collision2D& c) override {
        lastEnter = c;
        // Written before the hook runs, because the hook may destroy the other object, whose name
        // is read here.
        Put("CollisionEnter", *c.gameObject);
        if (onCollisionEnter) onCollisionEnter(c);
    }
    void OnCollisionStay2D(const engine::Collision2D& c) override {
        Put("CollisionStay", *c.gameObject);
        if (onStay) onStay();
    }
    void OnCollisionExit2D(const engine::Collision2D& c) override { Put("CollisionExit", *c.gameObject); }
    void OnTriggerEnter2D(engine::Collider2D& other) override {
        Put("TriggerEnter", other.gameObject());
        if (onTriggerEnter) onTriggerEnter(other);
    }
    void OnTriggerStay2D(engine::Collider2D& other) override {
        Put("TriggerStay", other.gameObject());
        if (onStay) onStay();
    }
    void OnTriggerExit2D(engine::Collider2D& other) override { Put("TriggerExit", other.gameObject()); }

private:
    void Put(const char* kind, const engine::GameObject& other) {
        if (out_) out_->push_back(gameObject().name() + ":" + kind + ":" + other.name());
    }
    std::vector<std::string>* out_;
};

// An empty world on the simulated clock, one physics step a frame.
class PhysicsTest : public EngineTest {
protected:
    void Install(engine::World& w) override { w.Install<engine::PhysicsWorld>(); }
    void SetUp() override {
        EngineTest::SetUp();
        OnePhysicsStepATick();
    }
    void TearDown() override {
        // Opened before the base teardown so that it catches a warning logged while the world goes
        // away.
        engine::LogCapture capture;
        EngineTest::TearDown();
        EXPECT_FALSE(capture.Contains("outlived their world")) << "a body outlived its object";
    }
    // A fresh world, one physics step a frame.
    void NewPhysicsWorld() {
        NewWorld();
        OnePhysicsStepATick();
    }
    static void OnePhysicsStepATick() {
        // All three times must agree: a frame longer than the fixed step would run several physics
        // steps, and Steps(n) would no longer count them.
        engine::Engine::Instance().SetTickSeconds(0.02);
        engine::Time::SetFixedDeltaTime(0.02f);
        engine::Engine::Instance().SetSimulatedFrameTime(0.02);
    }
    void Steps(int n) { eng().StepFrames(n); }

    engine::GameObject& Box(const std::string& name, engine::Vec2 pos, engine::Vec2 size = {1, 1},
                            const char* layer = "Default") {
        auto& go = engine::GameObject::Create(name);
        // Pose and layer are set before the collider is added, so it starts out with both.
        go.transform().SetPosition({pos.x, pos.y, 0});
        go.SetLayer(engine::LayerMask::NameToLayer(layer));
        go.AddComponent<engine::BoxCollider2D>(size);
        return go;
    }
    engine::Rigidbody2D& Body(engine::GameObject& go,
                              engine::RigidbodyType2D type = engine::RigidbodyType2D::Dynamic) {
        auto& rb = go.AddComponent<engine::Rigidbody2D>(type);
        // Keeps boxes upright after a hit, so the tests can work out edges from position and size.
        rb.SetFixedRotation(true);
        return rb;
    }
    Recorder& Record(engine::GameObject& go) { return go.AddComponent<Recorder>(&log); }
    // The entries of the log that contain the text, in order.
    std::vector<std::string> Only(const std::string& text) const {
        // Matches anywhere in the line: "CollisionExit" gathers both sides of a pair, while
        // "runner:" finds only what the runner received, since the other object's name ends the
        // line.
        std::vector<std::string> out;
        for (auto& l : log)
            if (l.find(text) != std::string::npos) out.push_back(l);
        return out;
    }
    // A new world does not clear this; a test that loops over worlds has to do so itself.
    std::vector<std::string> log;
};
