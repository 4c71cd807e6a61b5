// Handlers that destroy elements at once while the pointer is being routed (a tapped button that
// tears down its own popup, an editing field whose end closes the panel under the next press).
#include <functional>

#include "UiFixture.h"
#include "engine/render/TextEntry.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"

using namespace engine;

namespace {
// Runs one action on the first enter or exit it hears.
class OnHover : public Component, public IPointerEnterHandler, public IPointerExitHandler {
public:
    // Either may stay empty; that event is then ignored.
    std::function<void()> onEnter, onExit;
    void OnPointerEnter(PointerEventData&) override { Run(onEnter); }
    void OnPointerExit(PointerEventData&) override { Run(onExit); }

private:
    // Empties the slot before the call, so an event raised by the action itself cannot run it
    // again. The action is held in a local, which keeps it alive even if it destroys the component
    // it was stored in.
    static void Run(std::function<void()>& f) {
        if (auto run = std::exchange(f, nullptr)) run();
    }
};
} // namespace

class EventDestroyTest : public UiTest {};

TEST_F(EventDestroyTest, AParentThatDestroysTheHoveredChildOnEnter) {
    auto& panel = Element("Panel", {100, 100}, {400, 400});
    panel.gameObject().AddComponent<Image>();
    auto& child = Element("Child", {0, 0}, {200, 200}, &panel.transform());
    child.gameObject().AddComponent<Image>();
    std::vector<std::string> log;
    child.gameObject().AddComponent<Recorder>(&log);
    // The pointer lands on the child, but the panel around it hears the enter first and removes
    // the child. The log lives outside the child, so it can still be read, and it must show that
    // no event reached the Recorder.
    panel.gameObject().AddComponent<OnHover>().onEnter = [&] { DestroyImmediate(&child.gameObject()); };
    Press({150, 150});
    Release({150, 150});
    EXPECT_TRUE(log.empty());
}

TEST_F(EventDestroyTest, AnExitThatDestroysTheNewlyHoveredElement) {
    auto& a = Element("A", {100, 100}, {200, 200});
    a.gameObject().AddComponent<Image>();
    auto& b = Element("B", {500, 100}, {200, 200});
    b.gameObject().AddComponent<Image>();
    std::vector<std::string> log;
    b.gameObject().AddComponent<Recorder>(&log);
    a.gameObject().AddComponent<OnHover>().onExit = [&] { DestroyImmediate(&b.gameObject()); };
    MoveTo({150, 150});
    // Moves the pointer from A to B: the exit of A runs before the enter of B and removes B, which
    // had already been picked as the new target.
    Press({550, 150});
    Release({550, 150});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(EventSystem::hovered(), nullptr);
}

TEST_F(EventDestroyTest, EndingAnEditThatClosesThePanelUnderThePress) {
    auto& fieldRect = Element("Field", {100, 100}, {400, 100});
    fieldRect.gameObject().AddComponent<Image>();
    auto& field = fieldRect.gameObject().AddComponent<InputField>();
    Canvas& popup = ui_test::MakeCanvas("Popup", 5);
    auto& ok = ui_test::MakeRect("Ok", popup.transform(), {0, 0}, {200, 200}, {700, 700});
    ok.pivot = {0, 0};
    ok.gameObject().AddComponent<Image>();
    int clicks = 0;
    ok.gameObject().AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
    Press({150, 150});
    Release({150, 150});
    // The rest of the test depends on an edit in progress, so it stops here without one.
    ASSERT_TRUE(field.isFocused());
    int ended = 0;
    field.onEndEdit.AddListener([&](const std::string&) {
        ++ended;
        DestroyImmediate(&popup.gameObject());
    });
    // Pressing outside the field ends the edit, and its listener destroys the button this very
    // press is aimed at. The release must then neither click nor end the edit a second time.
    Press({750, 750});
    Release({750, 750});
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventDestroyTest, AClickThatDestroysItsOwnCanvasAndASiblingHandler) {
    Canvas& popup = ui_test::MakeCanvas("Popup", 5);
    auto& ok = ui_test::MakeRect("Ok", popup.transform(), {0, 0}, {200, 200}, {700, 700});
    ok.pivot = {0, 0};
    ok.gameObject().AddComponent<Image>();
    auto& button = ok.gameObject().AddComponent<Button>();
    std::vector<std::string> log;
    // Added after the button, so it hears each pointer event after the button does. The missing
    // click entry in the log shows that the destroyed Recorder was skipped.
    auto& later = ok.gameObject().AddComponent<Recorder>(&log);
    // The sibling after the button is gone before the click would reach it.
    button.onClick.AddListener([&] { DestroyImmediate(&later); });
    Press({750, 750});
    Release({750, 750});
    EXPECT_EQ(log, (std::vector<std::string>{"Ok:enter", "Ok:down", "Ok:up"}));
    // The old listener holds a reference to the Recorder that is already destroyed, so it must not
    // run on the second click.
    button.onClick.RemoveAllListeners();
    // Now the button is destroyed together with its canvas while its own onClick is still being
    // raised.
    button.onClick.AddListener([&] { DestroyImmediate(&popup.gameObject()); });
    Press({750, 750});
    Release({750, 750});
    EXPECT_EQ(EventSystem::pressed(), nullptr);
}

TEST_F(EventDestroyTest, AFieldWhoseListenerDestroysItsPopupAtOnce) {
    for (bool onSubmit : {true, false}) {
        SCOPED_TRACE(onSubmit ? "end of editing" : "value changed");
        Canvas& popup = ui_test::MakeCanvas("NamePopup", 5);
        auto& rt = ui_test::MakeRect("Name", popup.transform(), {0, 0}, {600, 120}, {100, 100});
        auto& field = rt.gameObject().AddComponent<InputField>();
        auto& label = ui_test::MakeStretched("Label", rt.transform());
        field.SetTextComponent(&ui_test::AddText(label, ""));
        std::vector<std::string> seen;
        auto& event = onSubmit ? field.onEndEdit : field.onValueChanged;
        // Listeners run in the order they were added. This one destroys the field, yet the one
        // after it still gets the event being raised, so one entry is expected and not none.
        event.AddListener([&](const std::string&) { DestroyImmediate(&popup.gameObject()); });
        event.AddListener([&](const std::string& t) { seen.push_back(t); });
        field.ActivateInputField();
        // All input is queued before a single step. In the value-changed round the field dies on
        // "Kim", so "o" and Enter must find no field; in the other round both pieces arrive and
        // Enter ends the edit with "Kimo".
        TextEntry::PushText("Kim");
        TextEntry::PushText("o");
        TextEntry::PushKey(EditKey::Enter);
        Engine::Instance().Step();
        // Nothing after the first event reaches the destroyed field.
        EXPECT_EQ(seen, std::vector<std::string>{onSubmit ? "Kimo" : "Kim"});
        // Drops input the destroyed field did not take, so that it cannot leak into the next
        // round.
        TextEntry::Clear();
    }
}
