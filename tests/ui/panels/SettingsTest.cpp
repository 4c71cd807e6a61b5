/*
 * Drives the settings popups through button clicks and simulated time, then checks what reached
 * the stored preferences, the sound and haptic managers, the clipboard and the consent service.
 * SetUp empties the preferences and creates the haptic and data components, and Open plays a
 * popup's opening to its end, so that a test goes on from a settled popup. The waits matter
 * because a popup counts as open or closed when its animation has ended, not when it was asked to
 * move. The privacy tests add a consent manager of their own and set up its house service before
 * they open a popup.
 */
#include <functional>
#include <string>
#include <vector>

#include "PanelsFixture.h"
#include "audio/HapticManager.h"
#include "cloud/GlobalDataManager.h"
#include "engine/app/Application.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/Text.h"
#include "services/GDPRManager.h"
#include "services/HouseConsentService.h"
#include "ui/SettingButton.h"
#include "ui/ToastMessage.h"

using namespace Korvel::Tumbra;

namespace {

class SettingsTest : public PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        // The preferences are one shared instance, so values stored by an earlier test could
        // otherwise still decide how the switches start.
        engine::Preferences::Instance().DeleteAll();
        haptic = &engine::GameObject::Create("Haptic").AddComponent<HapticManager>();
        engine::GameObject::Create("Data").AddComponent<Korvel::GlobalDataManager>();
    }
    // Opens the plain settings and waits out the opening.
    void Open(const char* name = Key::Popup::Setting) {
        popups->OpenPopUp(name);
        // The popup becomes the top one when "Show" has ended. A caller that went on at once would
        // still find the previous popup on top.
        Seconds(0.4);
    }
    HapticManager* haptic = nullptr;
};

// Each switch is pressed twice, so it must store its off value with the picture shown, then its on
// value with the picture hidden. Music goes to 0 and back to 1, while vibration goes to 1 and back
// to 0.
TEST_F(SettingsTest, EachSwitchStoresItsPreferenceAndShowsItsOffPicture) {
    struct Case {
        const char* name;
        std::function<engine::Button*(SettingPopUp&)> button;
        std::function<engine::GameObject*(SettingPopUp&)> off;
        const char* key;
        float offValue, onValue;
    };
    Case cases[] = {
        {"music", [](SettingPopUp& p) { return p.bgmButton.Get(); },
         [](SettingPopUp& p) { return p.bgmOffImage.Get(); }, Korvel::GlobalSoundManager::KeyVolumeBGM, 0, 1},
        {"effects", [](SettingPopUp& p) { return p.sfxButton.Get(); },
         [](SettingPopUp& p) { return p.sfxOffImage.Get(); }, Korvel::GlobalSoundManager::KeyVolumeSfx, 0, 1},
        // "activateHaptic" holds 1 while vibration is off.
        {"vibration", [](SettingPopUp& p) { return p.hapticButton.Get(); },
         [](SettingPopUp& p) { return p.hapticOffImage.Get(); }, Korvel::GlobalDataManager::KeyActivateHaptic,
         1, 0},
    };
    Open();
    engine::Preferences& prefs = engine::Preferences::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing key is accepted here as well as a stored on value; a stored off value alone
        // stops the test.
        ASSERT_FALSE(prefs.HasKey(c.key) && prefs.GetFloat(c.key) == c.offValue);
        EXPECT_FALSE(c.off(*setting)->activeSelf()); // on, as a fresh installation has it
        c.button(*setting)->onClick.Invoke();
        // The fallback of -1 is neither 0 nor 1, so a press that stored nothing fails here instead
        // of passing by way of the default.
        EXPECT_FLOAT_EQ(prefs.GetFloat(c.key, -1), c.offValue);
        EXPECT_TRUE(c.off(*setting)->activeSelf());
        c.button(*setting)->onClick.Invoke();
        EXPECT_FLOAT_EQ(prefs.GetFloat(c.key, -1), c.onValue);
        EXPECT_FALSE(c.off(*setting)->activeSelf());
    }
    // The volumes reach the sound manager, the vibration switch the haptics.
    setting->bgmButton->onClick.Invoke();
    EXPECT_FALSE(sound->IsOnBGM());
    // The flag runs opposite to the stored number: the press that stores 1 has to make isOnHaptic
    // false.
    setting->hapticButton->onClick.Invoke();
    EXPECT_FALSE(haptic->isOnHaptic);
    setting->hapticButton->onClick.Invoke();
    EXPECT_TRUE(haptic->isOnHaptic);
}

// Follows the popup through opening, rest and closing. Its Animator is disabled while the popup is
// at rest and has to be enabled again as soon as closing starts, or the closing animation could
// not run.
TEST_F(SettingsTest, OpensAndClosesThroughItsAnimationsAndTakesNoTapOnceHidden) {
    // The title popup the game flow opened at start-up lies under it.
    PopUp* under = popups->TopActivePopup();
    popups->OpenPopUp(Key::Popup::Setting);
    EXPECT_EQ(popups->TopActivePopup(), under); // reported at the end of "Show"
    Seconds(0.4);
    EXPECT_EQ(popups->TopActivePopup(), setting);
    EXPECT_FALSE(setting->GetComponent<engine::Animator>()->enabled()); // the switches are its own now
    setting->closeButton->onClick.Invoke();
    EXPECT_TRUE(setting->GetComponent<engine::Animator>()->enabled());
    Seconds(0.3);
    EXPECT_EQ(popups->TopActivePopup(), under);
    engine::Transform& root = setting->transform();
    EXPECT_FALSE(Active("Dim", root));
    EXPECT_FALSE(Active("Window", root));
    // Opening again while open restarts "Show".
    Open();
    popups->OpenPopUp(Key::Popup::Setting);
    // No time passes after the second request, and Open had already waited out the first "Show",
    // so this state can only come from the restart.
    EXPECT_TRUE(Plays(setting->gameObject(), "Show"));
}

// The copy button must put the label's exact text on the clipboard. With no id provider the label
// is empty, yet copying still replaces the clipboard and still shows the notice.
TEST_F(SettingsTest, TheUserIdIsShownAndCopiedWithANotice) {
    struct Case {
        const char* name;
        std::function<std::string()> userId;
        std::string shown;
    } cases[] = {{"signed in", [] { return std::string("uid-42"); }, "uid-42"}, {"nobody", nullptr, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A known text goes in first, so that copying an empty id is visible as a change from
        // "before" to "".
        engine::Application::SetClipboardText("before");
        setting->userId = c.userId;
        Open();
        EXPECT_EQ(setting->uidText->text(), c.shown);
        setting->copyButton->onClick.Invoke();
        EXPECT_EQ(engine::Application::ClipboardText(), c.shown);
        EXPECT_EQ(toast->messageText->text(), "User ID copied");
        setting->ClosePopUp();
        Seconds(0.3);
    }
}

// An id is read back letter by letter: it stays on one line, at a readable size, inside its box.
TEST_F(SettingsTest, TheLongestUserIdFitsOnOneLine) {
    setting->userId = [] { return std::string("aB3dE6gH9jK2mN5pQ8sT1vW4yZ7x"); };
    Open();
    engine::Text& uid = *setting->uidText;
    // With wrapping off, the preferred width is that of the whole id on one line, which gives the
    // comparison with the box width its meaning.
    EXPECT_FALSE(uid.wrap);
    EXPECT_GE(uid.fontSize, 40.0f);
    EXPECT_LE(uid.PreferredSize().x, uid.rectTransform()->sizeDelta.x);
}

TEST_F(SettingsTest, ThePrivacyOptionsAreOfferedOnlyWhileTheConsentServiceHasAForm) {
    auto& consent = engine::GameObject::Create("Consent").AddComponent<Korvel::GDPRManager>();
    // The cast is not checked at run time: it holds only as long as the manager's service is the
    // house one.
    auto& service = static_cast<Korvel::HouseConsentService&>(consent.Service());
    for (bool formRequired : {false, true}) {
        SCOPED_TRACE(formRequired);
        // The order counts: the setting changes, Update runs, and only then are the popup name and
        // the buttons read.
        service.Settings().formRequired = formRequired;
        service.Update({});
        EXPECT_STREQ(SettingButton::PopupName(),
                     formRequired ? Key::Popup::SettingPopup_GDPR : Key::Popup::Setting);
        for (SettingPopUp* popup : {settingGdpr, setting}) {
            // The object's name doubles as the popup key, so renaming either settings object
            // without its key breaks this call.
            Open(popup->gameObject().name().c_str());
            ASSERT_NE(popup->privacyOptionButton.Get(), nullptr) << popup->gameObject().name();
            EXPECT_EQ(popup->privacyOptionButton->gameObject().activeSelf(), formRequired);
            popup->ClosePopUp();
            Seconds(0.3);
        }
    }
    // Without a screen the form cannot open: said at error level, nothing else happens.
    settingGdpr->privacyOptionButton->onClick.Invoke();
    EXPECT_EQ(Errors().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the cause itself open.
    EXPECT_EQ(Errors()[0].rfind("Privacy Option Form Can not open cause : ", 0), 0u);
}

// A consent screen that records what it was asked to show.
class RecordingConsentView : public Korvel::ConsentFormView {
public:
    // Both lists grow by one entry per request, so the same index in each describes the same call.
    std::vector<Korvel::ConsentFormKind> shown;
    std::vector<Korvel::ConsentDecision> current;
    // The callback is dropped, so the form stays unanswered and the stored decision is not changed
    // through it.
    void ShowConsentForm(Korvel::ConsentFormKind kind, Korvel::ConsentDecision now,
                         std::function<void(Korvel::ConsentDecision)>) override {
        shown.push_back(kind);
        current.push_back(now);
    }
};

TEST_F(SettingsTest, TheTitlesSettingsReopenTheConsentFormWithTheChoiceMade) {
    // The shipped consent settings: the house service asks for consent, and the player said yes.
    auto& consent = engine::GameObject::Create("Consent").AddComponent<Korvel::GDPRManager>();
    auto& service = static_cast<Korvel::HouseConsentService&>(consent.Service());
    // If the loaded settings did not require a form, the privacy button would stay hidden and the
    // walk below could not be made.
    ASSERT_TRUE(Korvel::HouseConsentSettings::Load().formRequired);
    service.Settings() = Korvel::HouseConsentSettings::Load();
    engine::Preferences::Instance().SetInt(Korvel::HouseConsentService::KeyConsentDecision,
                                           static_cast<int>(Korvel::ConsentDecision::Accepted));
    service.Update({});
    RecordingConsentView view;
    // The returned handle is kept until the end of the test. Being declared after the view, it is
    // destroyed before it.
    auto attached = service.AttachView(view);

    popups->OpenPopUp(Key::Popup::Title);
    Seconds(0.3);
    title->settingButton->onClick.Invoke();
    Seconds(0.4);
    ASSERT_TRUE(setting->IsOpen());
    engine::Button* privacy = setting->privacyOptionButton.Get();
    ASSERT_TRUE(privacy && privacy->gameObject().activeInHierarchy());
    privacy->onClick.Invoke();
    // Comparing the whole list also catches a form that was requested twice.
    EXPECT_EQ(view.shown, std::vector<Korvel::ConsentFormKind>{Korvel::ConsentFormKind::PrivacyOptions});
    EXPECT_EQ(view.current, std::vector<Korvel::ConsentDecision>{Korvel::ConsentDecision::Accepted});
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

} // namespace
