/*
 * Sets up a world with rendering, UI and one root canvas, and lets tests drive it with a pointer
 * and read back what the widgets heard. The free builders create game objects under a given parent
 * and return the component the caller goes on to configure. Press, Release and MoveTo turn canvas
 * points into window pixels, queue them in Input and step one frame, so their effects can be
 * checked as soon as they return. Recorders write the notices they receive into a vector owned by
 * the test; several may share one, which keeps the order between elements.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Modules.h"

// Plain widgets for the engine's own tests, undressed: the game's styled builders are not the
// engine's to use.
namespace ui_test {

// A root canvas scaled to a 1080x1920 reference.
inline engine::Canvas& MakeCanvas(const std::string& name, int sortingOrder = 0) {
    engine::GameObject& go = engine::GameObject::Create(name);
    auto& scaler = go.AddComponent<engine::CanvasScaler>();
    // On the 1080x1920 null backend this gives a scale of 1, which is what lets tests write pixels
    // and canvas units alike.
    scaler.referenceResolution = {1080, 1920};
    scaler.matchWidthOrHeight = 0.5f;
    auto& canvas = go.AddComponent<engine::Canvas>();
    canvas.sortingOrder = sortingOrder;
    return canvas;
}

inline engine::RectTransform& MakeRect(const std::string& name, engine::Transform& parent,
                                       engine::Vec2 anchor = {0.5f, 0.5f}, engine::Vec2 size = {100, 100},
                                       engine::Vec2 position = {0, 0}) {
    auto& rt = engine::GameObject::Create(name, &parent).AddComponent<engine::RectTransform>();
    // A single anchor point makes sizeDelta the actual size. The pivot is left as it is, so a
    // caller that wants another one sets it afterwards, as Element() does.
    rt.SetAnchor(anchor);
    rt.sizeDelta = size;
    rt.anchoredPosition = position;
    return rt;
}

inline engine::RectTransform& MakeStretched(const std::string& name, engine::Transform& parent) {
    engine::RectTransform& rt = MakeRect(name, parent);
    // Replaces the point anchor and the 100x100 size that MakeRect gave, so the rectangle follows
    // its parent's size.
    rt.Stretch();
    return rt;
}

inline engine::Image& AddImage(engine::RectTransform& rt) {
    return rt.gameObject().AddComponent<engine::Image>();
}

inline engine::Text& AddText(engine::RectTransform& rt, const std::string& text, float size = 48,
                             bool bold = false) {
    auto& t = rt.gameObject().AddComponent<engine::Text>();
    t.SetText(text);
    t.fontSize = size;
    t.bold = bold;
    return t;
}

// A button on an image, with its label as its first child.
inline engine::Button& MakeButton(const std::string& name, engine::Transform& parent,
                                  const std::string& label, engine::Vec2 size, engine::Vec2 position) {
    engine::RectTransform& rt = MakeRect(name, parent, {0.5f, 0.5f}, size, position);
    engine::Image& background = AddImage(rt);
    auto& button = rt.gameObject().AddComponent<engine::Button>();
    // The button tints this image to show its state; tests read the tint back through
    // targetGraphic().
    button.SetTargetGraphic(&background);
    // The label covers the whole button, so it is taken out of the pointer search and presses land
    // on the background image.
    AddText(MakeStretched(name + "Label", rt.transform()), label, 60, true).raycastTarget = false;
    return button;
}

} // namespace ui_test

// Element() places a rectangle by its bottom-left corner in canvas units.
// A world with one design-sized canvas (the null backend reports 1080x1920, so a canvas unit is a
// pixel and screen y is 1920 minus the window's).
class UiTest : public EngineTest {
protected:
    void Install(engine::World& w) override {
        w.Install<engine::RenderSystem>(enginetest::kDesignSize);
        w.Install<engine::UiSystem>();
    }
    void SetUp() override {
        // The world must be up before the canvas object can be created in it.
        EngineTest::SetUp();
        canvas = &ui_test::MakeCanvas("Canvas");
    }
    engine::RectTransform& Element(const std::string& name, engine::Vec2 pos, engine::Vec2 size,
                                   engine::Transform* parent = nullptr) {
        auto& rt = ui_test::MakeRect(name, parent ? *parent : canvas->transform(), {0, 0}, size, pos);
        // With anchor and pivot both at (0, 0), the position is the offset of the bottom-left
        // corner from the parent's bottom-left corner.
        rt.pivot = {0, 0};
        return rt;
    }
    // Window pixels of a canvas point.
    static engine::Vec2 Win(engine::Vec2 canvasPoint) { return {canvasPoint.x, 1920 - canvasPoint.y}; }
    void Press(engine::Vec2 p) {
        // The move is queued before the down, so a press on a new element logs its enter first.
        // Both are handled in the same single frame.
        engine::Input::PushPointerMove(Win(p));
        engine::Input::PushPointerDown(Win(p));
        engine::Engine::Instance().Step();
    }
    void Release(engine::Vec2 p) {
        // Pushes no move of its own: to release somewhere else, call MoveTo first if the enter and
        // exit should come in a frame before the up.
        engine::Input::PushPointerUp(Win(p));
        engine::Engine::Instance().Step();
    }
    void MoveTo(engine::Vec2 p) {
        engine::Input::PushPointerMove(Win(p));
        engine::Engine::Instance().Step();
    }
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
    // The log is borrowed, not owned, so it must stay valid for as long as notices can reach this
    // component.
    explicit Recorder(std::vector<std::string>* log) : log_(log) {}
    void OnPointerDown(engine::PointerEventData&) override { Note("down"); }
    void OnPointerUp(engine::PointerEventData&) override { Note("up"); }
    void OnPointerClick(engine::PointerEventData&) override { Note("click"); }
    void OnPointerEnter(engine::PointerEventData&) override { Note("enter"); }
    void OnPointerExit(engine::PointerEventData&) override { Note("exit"); }

private:
    // The name is read when the notice arrives: an object called "Top" that is pressed adds
    // "Top:down".
    void Note(const char* kind) { log_->push_back(gameObject().name() + ":" + kind); }
    std::vector<std::string>* log_;
};
