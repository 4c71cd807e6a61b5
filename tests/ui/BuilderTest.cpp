/*
 * Checks that popups, panels and toasts made by the builder functions work once real frames run.
 * The fixture supplies a canvas; the tests build under it, open something by name or by type, step
 * the simulated clock past the animation and then read the components or, in the last test, the
 * rendered pixels. Time moves just when a test steps it, so the seconds given must outlast the
 * tweens being checked.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FramesFixture.h"
#include "engine/anim/Animator.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "look/Style.h"
#include "ui/KeyPopup.h"
#include "ui/PanelBuilder.h"
#include "ui/PopupBuilder.h"
#include "ui/UIBuilder.h"

using namespace Korvel::Tumbra;

namespace {

class CurtainPanel : public BasePanel {
    TUMBRA_COMPONENT(CurtainPanel)
public:
    CurtainPanel() = default;
    CurtainPanel(const CurtainPanel& o) : BasePanel(o) {}
};

class BuilderTest : public FramesTest {
protected:
    // The base goes first: it makes the world and scene in which the canvas is then created.
    void SetUp() override {
        FramesTest::SetUp();
        canvas = &UIBuilder::CreateCanvas("Canvas");
    }
    void TearDown() override {
        // Goes back to the null renderer before the base destroys the world, because one test
        // switches to an offscreen one.
        engine::RenderSystem::Instance().UseNull();
        FramesTest::TearDown();
    }
    // The callback adds the popups under the holder it is handed. `frame` receives the parts of
    // the settings popup, which the tests then inspect and click.
    PopupController& BuildScenePopups(PopupFrame* frame) {
        return BuildPopupController("Popups", canvas->transform(), false, [&](engine::Transform& holder) {
            AddPopup(holder, Key::Popup::Setting, {{800, 900}, "Settings"}, frame);
            AddLoadingPopup(holder);
        });
    }
    engine::Canvas* canvas = nullptr;
};

TEST_F(BuilderTest, ABuiltPopupOpensByNameAndItsBackgroundClosesIt) {
    PopupFrame frame;
    PopupController& controller = BuildScenePopups(&frame);
    PopUp* setting = controller.GetPopUp(Key::Popup::Setting);
    ASSERT_NE(setting, nullptr);
    ASSERT_NE(controller.GetPopUp(Key::Popup::Loading), nullptr);
    EXPECT_FALSE(setting->IsOpen());
    ASSERT_NE(frame.title, nullptr);
    EXPECT_EQ(frame.title->text(), "Settings");

    controller.OpenPopUp(Key::Popup::Setting);
    Seconds(0.45);
    EXPECT_NEAR(frame.backImage->opacity(), 0.7f, 1e-3f);
    EXPECT_NEAR(frame.group->alpha, 1.0f, 1e-3f);
    EXPECT_EQ(controller.TopActivePopup(), setting);

    // The click goes to the background, not to the close button, and 0.25 s outlasts the closing.
    frame.backButton->onClick.Invoke();
    Seconds(0.25);
    EXPECT_FALSE(setting->IsOpen());
    EXPECT_EQ(controller.TopActivePopup(), nullptr);
    EXPECT_EQ(frame.closeButton->onClick.ListenerCount(), 2);
}

TEST_F(BuilderTest, ABuiltPanelPlaysTheSharedEntryAndCompletesAFrameLater) {
    CurtainPanel& panel = BuildPanel<CurtainPanel>("Curtain", canvas->transform());
    UIManager& manager = BuildUIManager(nullptr, nullptr);
    EXPECT_FALSE(panel.gameObject().activeSelf());
    int done = 0;
    manager.OpenPanel<CurtainPanel>({}, [&] { ++done; });
    ASSERT_NE(panel.Animator(), nullptr);
    // One frame completes the opening although the fade is still running; alpha is checked after a
    // further 0.3 s.
    Step();
    EXPECT_EQ(done, 1);
    Seconds(0.3);
    EXPECT_NEAR(panel.GetComponent<engine::CanvasGroup>()->alpha, 1.0f, 1e-3f);
    EXPECT_FALSE(log->Contains("anim/Panel")); // the shared entry exists
}

// What the player sees of an open dialog: the body in the panel colour over a dimmed screen.
TEST_F(BuilderTest, AnOpenPopupDrawsItsBodyOverTheDimmedScreen) {
    auto opened = engine::RenderSystem::Instance().UseOffscreen(540, 960);
    ASSERT_TRUE(opened) << opened.Error().message;
    PopupFrame frame;
    PopupController& controller = BuildScenePopups(&frame);
    ToastMessage& toast = BuildToast(canvas->transform(), 0.2f);
    controller.OpenPopUp(Key::Popup::Setting);
    toast.Show("Copied to the clipboard");
    Seconds(0.5);
    auto& render = engine::RenderSystem::Instance();
    auto shot = std::filesystem::path(TUMBRA_TEST_BINARY_DIR) / "ui_frameworks_popup.png";
    render.RequestScreenshot(shot);
    // The screenshot is requested before this frame and its file is looked for after it; the pixel
    // reads below use the same frame.
    Step();
    // On the 540 by 960 target, x 270 is the middle column and y 560 lies 80 pixels from the
    // middle row.
    engine::Color centre = render.Backend().ReadPixel(270, 560);
    engine::Color panel = Style::Get().color("panel");
    EXPECT_NEAR(centre.r, panel.r, 0.05f);
    EXPECT_NEAR(centre.g, panel.g, 0.05f);
    EXPECT_NEAR(centre.b, panel.b, 0.05f);
    engine::Color corner = render.Backend().ReadPixel(10, 10);
    EXPECT_LT(corner.r + corner.g + corner.b, 0.6f); // dimmed
    EXPECT_TRUE(std::filesystem::exists(shot));
}

} // namespace
