/*
 * Checks what a button does after it is wired through SafeOneAddListener, called free, through a
 * panel, or by a popup for its close button. In each case the wiring drops the listeners already
 * there and leaves one sound followed by one action. The tests record calls in a list or a counter
 * and ask the sound manager whether the click effect is playing, so a leftover listener shows up
 * as an extra entry or count.
 */
#include <string>
#include <vector>

#include "FramesFixture.h"
#include "audio/GlobalSoundManager.h"
#include "audio/HelperButton.h"
#include "audio/KeySound.h"
#include "audio/SoundResourceTable.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/BasePanel.h"
#include "ui/PopUp.h"

using namespace Korvel::Tumbra;

namespace {

// A panel with no behaviour of its own, needed to reach the wiring method that BasePanel offers.
class PlainPanel : public BasePanel {
    TUMBRA_COMPONENT(PlainPanel)
public:
    PlainPanel() = default;
    PlainPanel(const PlainPanel& o) : BasePanel(o) {}
};

class ButtonWiringTest : public FramesTest {
protected:
    engine::Button& MakeButton() {
        return engine::GameObject::Create("Button").AddComponent<engine::Button>();
    }
    // The sound manager with a table holding the click sound.
    Korvel::GlobalSoundManager& MakeSound() {
        auto& sound = engine::GameObject::Create("Sound").AddComponent<Korvel::GlobalSoundManager>();
        // The table stays inactive until its folder and clip are set, so activation finds it
        // already filled.
        engine::GameObject& tableObject = Inactive("Table");
        auto& table = tableObject.AddComponent<Korvel::SoundResourceTable>();
        table.soundFolderArray = std::vector<std::string>{"Common"};
        table.sfxResources.push_back({Key::Sound::Common_ClickButton,
                                      engine::AudioClip::Silent(Key::Sound::Common_ClickButton, 1.0), 1.0f});
        tableObject.SetActive(true);
        return sound;
    }
};

// Wires the same button twice over an old listener. One click must then give sound, action: no
// "old" entry, and no second pair from the repeated wiring.
TEST_F(ButtonWiringTest, OneBehaviourAfterItsSoundReplacingWhatWasThere) {
    engine::Button& button = MakeButton();
    std::vector<std::string> calls;
    button.onClick.AddListener([&] { calls.push_back("old"); });
    Korvel::SafeOneAddListener(
        button, [&] { calls.push_back("action"); }, [&] { calls.push_back("sound"); });
    Korvel::SafeOneAddListener(
        button, [&] { calls.push_back("action"); }, [&] { calls.push_back("sound"); });
    button.onClick.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"sound", "action"}));
    // The cast gives the null a button type, which selects the pointer form of the call.
    Korvel::SafeOneAddListener(static_cast<engine::Button*>(nullptr), [] {}); // ignored
}

TEST_F(ButtonWiringTest, TheDefaultSoundIsTheClickEffect) {
    engine::Button& button = MakeButton();
    int actions = 0;
    button.onClick.AddListener([] {}); // without a sound manager the default stays silent
    Korvel::SafeOneAddListener(button, [&] { ++actions; });
    button.onClick.Invoke();
    EXPECT_EQ(actions, 1);

    // The sound manager appears after the first wiring, so the same button can be tried without
    // and with it.
    auto& sound = MakeSound();
    auto& panel = engine::GameObject::Create("Panel").AddComponent<PlainPanel>();
    // Replaces the earlier wiring: the next click takes the counter from 1 to 2, where a kept
    // listener would make it 3.
    panel.SafeOneAddListener(button, [&] { ++actions; });
    EXPECT_FALSE(sound.IsPlayingSFX(Key::Sound::Common_ClickButton));
    button.onClick.Invoke();
    EXPECT_EQ(actions, 2);
    EXPECT_TRUE(sound.IsPlayingSFX(Key::Sound::Common_ClickButton));
}

TEST_F(ButtonWiringTest, APopupsCloseButtonClicksThenCloses) {
    auto& sound = MakeSound();
    engine::GameObject& go = Inactive("Dialog");
    auto& close = engine::GameObject::Create("Close", &go.transform()).AddComponent<engine::Button>();
    auto& popup = go.AddComponent<PopUp>();
    popup.closeButton = &close;
    close.onClick.AddListener([] { ADD_FAILURE() << "the scene's own action is replaced"; });
    // Init does the wiring, so closeButton has to be set before it. The listener added above fails
    // the test if it survives.
    popup.Init();
    popup.OpenPopUp();
    close.onClick.Invoke();
    EXPECT_TRUE(sound.IsPlayingSFX(Key::Sound::Common_ClickButton));
    // No background or body group was assigned to this popup, and two frames are enough for it to
    // close.
    Step(2);
    EXPECT_FALSE(popup.IsOpen());
}

} // namespace
