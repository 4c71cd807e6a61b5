/*
 * Lets a UI test lay out elements and play a pointer over them in canvas coordinates, then read
 * what the elements were told. The pointer helpers turn a canvas point into window pixels, queue
 * the input and step the engine once, so each call costs one frame. Recorder components append
 * their notices to a list the test owns, which the test can compare with the expected sequence.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"
#include "tests/support/Modules.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBuilder.h"

// Element() places a rectangle by its bottom-left corner in canvas units.
// A world with one design-sized canvas (the null backend reports 1080x1920, so a canvas unit is a
// pixel and screen y is 1920 minus the window's).
class UiTest : public EngineTest {
protected:
    // Called by the base fixture while it builds a world, before the scene exists, so no objects
    // can be created here.
    void Install(engine::World& w) override {
        w.Install<engine::RenderSystem>(enginetest::kDesignSize);
        w.Install<engine::UiSystem>();
    }
    // The base must run first: it makes the world current and creates the scene that the canvas
    // goes into.
    void SetUp() override {
        EngineTest::SetUp();
        canvas = &engine::UIBuilder::CreateCanvas("Canvas");
    }
    engine::RectTransform& Element(const std::string& name, engine::Vec2 pos, engine::Vec2 size,
                                   engine::Transform* parent = nullptr) {
        auto& rt =
            engine::UIBuilder::CreateRect(name, parent ? *parent : canvas->transform(), {0, 0}, size, pos);
        // With the pivot at the corner, a position of (100, 200) and a size of (50, 40) cover x
        // 100 to 150 and y 200 to 240.
        rt.pivot = {0, 0};
        return rt;
    }
    // Window pixels of a canvas point.
    static engine::Vec2 Win(engine::Vec2 canvasPoint) { return {canvasPoint.x, 1920 - canvasPoint.y}; }
    void Press(engine::Vec2 p) {
        // The move is queued ahead of the press in the same frame, so the pointer is already at
        // the point when the button goes down. Canvas (100, 300) becomes window (100, 1620).
        engine::Input::PushPointerMove(Win(p));
        engine::Input::PushPointerDown(Win(p));
        engine::Engine::Instance().Step();
    }
    // Queues no move of its own; for a drag, call MoveTo between Press and Release.
    void Release(engine::Vec2 p) {
        engine::Input::PushPointerUp(Win(p));
        engine::Engine::Instance().Step();
    }
    void MoveTo(engine::Vec2 p) {
        engine::Input::PushPointerMove(Win(p));
        engine::Engine::Instance().Step();
    }
    // Null until SetUp has run. It belongs to the world made there, and NewWorld does not renew
    // it.
    engine::Canvas* canvas = nullptr;
};

// Writes every pointer notice it gets as "<name>:<kind>".
class Recorder : public engine::Component,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IPointerClickHandler,
                 public engine::IPointerEnterHandler,
                 public engine::IPointerExitHandler {
public:
    // The list is borrowed, not owned: it must not be null and must outlive the component.
    explicit Recorder(std::vector<std::string>* log) : log_(log) {}
    void OnPointerDown(engine::PointerEventData&) override { Note("down"); }
    void OnPointerUp(engine::PointerEventData&) override { Note("up"); }
    void OnPointerClick(engine::PointerEventData&) override { Note("click"); }
    void OnPointerEnter(engine::PointerEventData&) override { Note("enter"); }
    void OnPointerExit(engine::PointerEventData&) override { Note("exit"); }

private:
    // Recorders may share one list, which then shows the order of notices across elements, such as
    // "A:exit" before "B:enter".
    void Note(const char* kind) { log_->push_back(gameObject().name() + ":" + kind); }
    std::vector<std::string>* log_;
};
