/*
 * Checks the feedback a player gets outside the game itself: vibration, sharing, the shrinking of
 * pressed controls, and the screen and frame rate settings. The sharing and press tests build on
 * one common fixture, which sets up the two managers' static state before any component is made.
 * Sharing is followed from the manager through a sheet to the clipboard and then to a toast or the
 * log. Press tests either call the pointer handlers directly or send input through the event
 * system, and let frames pass before reading a scale. Objects whose fields or scale matter at
 * start-up are prepared while inactive and switched on last.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/ControlScaleOnClick.h"
#include "audio/HapticManager.h"
#include "audio/NeverSleepSetter.h"
#include "audio/ShareManager.h"
#include "audio/ShareSheet.h"
#include "audio/TargetFrameSetter.h"
#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/ui/FramesFixture.h"
#include "ui/ToastMessage.h"
#include "ui/ToastShareSheet.h"
#include "ui/UIBuilder.h"

using namespace Korvel::Tumbra;

namespace {

class FeedbackTest : public FramesTest {
protected:
    // The base set-up comes first, then the static state of both managers, so the tests can create
    // their components afterwards.
    void SetUp() override {
        FramesTest::SetUp();
        HapticManager::InitStatic();
        ShareManager::InitStatic();
    }
};

TEST_F(FeedbackTest, VibrationPlaysOnlyWhenSwitchedOnAndNeverForNone) {
    auto& haptic = engine::GameObject::Create("Haptic").AddComponent<HapticManager>();
    EXPECT_EQ(HapticManager::Instance(), &haptic);
    std::vector<int> played;
    // The recorder stands in for the real rumble and holds `played` by reference, so that vector
    // must outlive the calls to Vibrate.
    haptic.SetPresetPlayer([&](int preset) { played.push_back(preset); });
    // Every preset, the two ends and a number past them: the player gets each preset only while
    // vibration is on, and never None. Unknown numbers go through; the rumble plays nothing for them.
    for (bool on : {false, true}) {
        haptic.SetActiveHaptic(on);
        for (int preset = -1; preset <= 9; ++preset) {
            // Emptied before each call, so that an entry left by the previous preset cannot pass
            // for this one.
            played.clear();
            haptic.Vibrate(static_cast<engine::HapticPreset>(preset));
            const bool expected = on && preset != static_cast<int>(engine::HapticPreset::None);
            EXPECT_EQ(played, expected ? std::vector<int>{preset} : std::vector<int>{})
                << "on " << on << ", preset " << preset;
        }
    }
}

// A sheet that refuses the first `failures` requests.
class FlakySheet : public ShareSheet {
public:
    // Counts down on every attempt, even past zero. Starting from 1, the first attempt fails, the
    // second sees 0 and reaches the real sheet, and the counter ends at -1. Set it again before
    // each new scenario.
    int failures = 0;
    int attempts = 0;
    common::Status ShareText(const std::string& message, const std::string& title) override {
        ++attempts;
        if (failures-- > 0) return common::Fail("sheet busy");
        return ShareSheet::ShareText(message, title);
    }
};

class ShareTest : public FeedbackTest {
protected:
    // The toast gets its canvas group and label while its object is inactive, so both are in place
    // when it is switched on. The body starts hidden and the clipboard empty; a visible body or a
    // filled clipboard later can then only come from the share under test.
    void SetUp() override {
        FeedbackTest::SetUp();
        engine::Application::SetClipboardText("");
        engine::GameObject& toastObject = Inactive("Toast");
        engine::GameObject& body = engine::GameObject::Create("Body", &toastObject.transform());
        group = &body.AddComponent<engine::CanvasGroup>();
        label = &body.AddComponent<engine::Text>();
        body.SetActive(false);
        toast = &toastObject.AddComponent<ToastMessage>();
        toast->canvasGroup = group;
        toast->messageText = label;
        toastObject.SetActive(true);
        share = &engine::GameObject::Create("Share").AddComponent<ShareManager>();
    }
    engine::CanvasGroup* group = nullptr;
    engine::Text* label = nullptr;
    ToastMessage* toast = nullptr;
    ShareManager* share = nullptr;
};

// The clipboard receives the text alone, without the title. The toast shows itself by activating
// the body that was hidden in the set-up.
TEST_F(ShareTest, DesktopShareCopiesTheTextAndConfirmsWithTheToast) {
    engine::GameObject::Create("Sheet").AddComponent<ToastShareSheet>();
    EXPECT_TRUE(share->ShowShareText("https://example.com/tumbra", "Share App"));
    EXPECT_EQ(engine::Application::ClipboardText(), "https://example.com/tumbra");
    EXPECT_TRUE(group->gameObject().activeSelf());
    EXPECT_EQ(label->text(), ShareSheet::CopiedTextNotice);
}

TEST_F(ShareTest, ARefusedRequestIsHandedOverOnceMore) {
    auto& sheet = engine::GameObject::Create("Sheet").AddComponent<FlakySheet>();
    sheet.failures = 1;
    EXPECT_TRUE(share->ShowShareText("store", "Share App"));
    EXPECT_EQ(sheet.attempts, 2);
    EXPECT_EQ(engine::Application::ClipboardText(), "store");

    // Two refusals use up both attempts: the call returns false, the sheet's reason appears in the
    // error log, and the clipboard keeps the empty text set just below.
    sheet.failures = 2;
    sheet.attempts = 0;
    engine::Application::SetClipboardText("");
    EXPECT_FALSE(share->ShowShareText("store", "Share App"));
    EXPECT_EQ(sheet.attempts, 2); // never a third time
    EXPECT_TRUE(log->Contains("failed twice: sheet busy", engine::LogLevel::Error));
    EXPECT_EQ(engine::Application::ClipboardText(), "");
}

// The shared text is the message, a line break and the file's path. The missing file is tried
// first, and its failure must not stop the later share from working.
TEST_F(ShareTest, ImagesShareTheirLocationAndAMissingFileFailsCleanly) {
    EXPECT_FALSE(share->ShowShareImage("/nonexistent/shot.png", "look", "Share"));
    EXPECT_TRUE(log->Contains("no such file", engine::LogLevel::Error));

    auto file = std::filesystem::temp_directory_path() / "tumbra-share-test.png";
    std::ofstream(file) << "png";
    EXPECT_TRUE(share->ShowShareImage(file.string(), "look", "Share"));
    EXPECT_EQ(engine::Application::ClipboardText(), "look\n" + file.string());
    // Without the screens' sheet the confirmation goes to the log.
    EXPECT_TRUE(log->Contains(ShareSheet::CopiedFileNotice, engine::LogLevel::Info));
    std::filesystem::remove(file);
}

class PressTest : public FeedbackTest {
protected:
    // A notice of the pointer at a window position, as the event system sends it.
    static engine::PointerEventData At(engine::Vec2 window) {
        engine::PointerEventData e;
        e.position = engine::Screen::FromWindow(window);
        return e;
    }
    // An empty notice for the click and exit handlers, which these tests call without a meaningful
    // position.
    engine::PointerEventData none;
    // The scale is set before activation because the control takes its idle size from the
    // transform when none was given. Scaling after SetActive would leave it springing back to the
    // wrong size.
    ControlScaleOnClick& MakeControl(engine::Vec3 scale) {
        engine::GameObject& go = Inactive("Control");
        go.transform().SetLocalScale(scale);
        auto& press = go.AddComponent<ControlScaleOnClick>();
        go.SetActive(true);
        return press;
    }
};

TEST_F(PressTest, AControlScaledToTwoShrinksToOnePointNineAndReturns) {
    auto& press = MakeControl({2, 2, 1});
    EXPECT_EQ(press.idleScale, (engine::Vec3{2, 2, 1}));
    // The input's own pointer is put where the notice says the press happened, since the control
    // follows that pointer to detect a drag.
    engine::Input::PushPointerDown({100, 100});
    Step();
    auto down = At({100, 100});
    press.OnPointerDown(down);
    Seconds(0.12);
    EXPECT_NEAR(press.transform().localScale().x, 1.9f, 1e-4f);
    press.OnPointerClick(none);
    EXPECT_FALSE(press.IsPointerDown());
    Seconds(0.12);
    EXPECT_NEAR(press.transform().localScale().x, 2.0f, 1e-4f);
}

TEST_F(PressTest, LeavingOrDraggingPastOnePercentSpringsBack) {
    auto& press = MakeControl({1, 1, 1});
    // With a threshold of zero, the doubled distance below would not move the pointer at all and
    // the drag check would prove nothing.
    ASSERT_GT(press.DragCheckAmount(), 0.0f);
    engine::Input::PushPointerDown({100, 100});
    Step();
    auto down = At({100, 100});
    press.OnPointerDown(down);
    Step();
    EXPECT_TRUE(press.IsPointerDown()); // the pointer has not moved
    engine::Input::PushPointerMove({100 + press.DragCheckAmount() * 2, 100});
    Step();
    EXPECT_FALSE(press.IsPointerDown());
    Seconds(0.12);
    EXPECT_NEAR(press.transform().localScale().x, 1.0f, 1e-4f);

    // The new press starts from where the drag left the pointer. Starting from the old position
    // would make it count as dragged already.
    auto again = At(engine::Input::PointerPosition());
    press.OnPointerDown(again);
    Seconds(0.12);
    EXPECT_NEAR(press.transform().localScale().x, 0.95f, 1e-4f);
    press.OnPointerExit(none);
    Seconds(0.12);
    EXPECT_NEAR(press.transform().localScale().x, 1.0f, 1e-4f);
}

// The given idle size wins over the target's own scale: the result is 1 x 0.5 = 0.5, not 3 x 0.5 =
// 1.5. Only the target shrinks; the control keeps its scale.
TEST_F(PressTest, AGivenTargetAndIdleSizeAreKept) {
    engine::GameObject& target = engine::GameObject::Create("Target");
    target.transform().SetLocalScale({3, 3, 1});
    engine::GameObject& go = Inactive("Control");
    auto& press = go.AddComponent<ControlScaleOnClick>();
    press.targetTrans = &target.transform();
    press.idleScale = {1, 1, 1};
    press.punchScale = 0.5f;
    go.SetActive(true);
    auto down = At({0, 0});
    press.OnPointerDown(down);
    Seconds(0.12);
    EXPECT_NEAR(target.transform().localScale().x, 0.5f, 1e-4f);
    EXPECT_EQ(go.transform().localScale().x, 1.0f);
}

// A real button on a design-sized canvas, pressed through the input and the event system.
TEST_F(PressTest, AButtonPressedThroughTheEventSystemShrinksAndClicksAfterSpringingBack) {
    // The window has the size of the design, so the canvas centre, where the button sits, is at
    // pixel (540, 960).
    engine::RenderSystem::Instance().UseNull({1080, 1920});
    auto& canvas = UIBuilder::CreateCanvas("Canvas");
    engine::Button& button =
        UIBuilder::CreateButton("Play", canvas.transform(), "Play", "primary", {400, 160}, {0, 0});
    auto& press = button.gameObject().AddComponent<ControlScaleOnClick>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    const engine::Vec2 centre{540, 960}; // window pixels of the canvas centre
    engine::Input::PushPointerMove(centre);
    engine::Input::PushPointerDown(centre);
    Step();
    EXPECT_TRUE(press.IsPointerDown());
    Seconds(0.12);
    EXPECT_NEAR(button.transform().localScale().x, 0.95f, 1e-4f);
    // Press and release are sent in separate steps, so each gets a frame of its own. The click is
    // counted one step after the release, before the wait for the full size.
    engine::Input::PushPointerUp(centre);
    Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(press.IsPointerDown());
    Seconds(0.12);
    EXPECT_NEAR(button.transform().localScale().x, 1.0f, 1e-4f);

    // A drag of 2 % of the width cancels the feedback while the press is still held.
    engine::Input::PushPointerDown(centre);
    Step();
    // The pointer moves 21.6 pixels, well inside the button's half width of 200. The press
    // therefore ends because of the drag and not because the pointer left the button.
    engine::Input::PushPointerMove({centre.x + 1080 * 0.02f, centre.y});
    Step();
    EXPECT_FALSE(press.IsPointerDown());
    engine::Input::PushPointerUp({centre.x + 1080 * 0.02f, centre.y});
    Step();
    Seconds(0.12);
    EXPECT_NEAR(button.transform().localScale().x, 1.0f, 1e-4f);
    // Drops the window size chosen above, so that it does not carry over into later tests.
    engine::RenderSystem::Instance().UseNull();
}

TEST_F(FeedbackTest, ScreenAndFrameRateSettersApplyAtFirstActivation) {
    // Both settings start at values the components have to change; otherwise the checks could pass
    // without them. The object is already active, so the components take effect as they are added,
    // with no step in between.
    engine::Application::SetScreenSleep(false);
    engine::Application::SetTargetFrameRate(30);
    engine::GameObject& go = engine::GameObject::Create("Settings");
    go.AddComponent<NeverSleepSetter>();
    go.AddComponent<TargetFrameSetter>();
    EXPECT_TRUE(engine::Application::IsScreenNeverSleeping());
    EXPECT_EQ(engine::Application::TargetFrameRate(), 60);
}

} // namespace
