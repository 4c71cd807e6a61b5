#pragma once
// The game scene's interface without the course: the bus, the game flow, the sound manager with
// silent clips, one canvas with the panels, the debug button and the popups, all as the scene
// builder places them. Tests step the simulated clock and tap the screen through the event system.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/GlobalSoundManager.h"
#include "audio/KeySound.h"
#include "audio/SoundResourceTable.h"
#include "core/EventListener.h"
#include "core/GameConfigData.h"
#include "core/GlobalEventManager.h"
#include "core/ManagerTable.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "flow/GameFlowManager.h"
#include "services/GlobalAdsManager.h"
#include "services/HouseAdsService.h"
#include "tests/support/FullWorldFixture.h"
#include "ui/GameButton.h"
#include "ui/InGamePanelBuilder.h"
#include "ui/KeyPopup.h"
#include "ui/PanelBuilder.h"
#include "ui/PopupBuilder.h"
#include "ui/RankingListBuilder.h"
#include "ui/RunPopupBuilder.h"
#include "ui/ServiceScreensBuilder.h"
#include "ui/UIBuilder.h"
#include "util/ConfigAsset.h"

// Counts the events of the run that the interface posts or reacts to.
class EventCounter : public engine::Component, public Korvel::EventListener {
    TUMBRA_COMPONENT(EventCounter)
public:
    std::map<Korvel::Tumbra::EventType, int> counts;
    int operator[](Korvel::Tumbra::EventType t) const {
        auto it = counts.find(t);
        return it == counts.end() ? 0 : it->second;
    }
    void Awake() override { RegisterEvents(); }

protected:
    void AddEvents() override {
        using Korvel::Tumbra::EventType;
        for (EventType t : {EventType::StartGame, EventType::ResetGame, EventType::GameOver,
                            EventType::ContinueGame, EventType::RestartGame, EventType::EndTutorial})
            AddEvent(t, [this, t] { ++counts[t]; });
    }
};

class PanelsTest : public FullWorldTest {
protected:
    void SetUp() override {
        FullWorldTest::SetUp();
        log = std::make_unique<engine::LogCapture>();
        Korvel::ConfigAsset<Korvel::Tumbra::GameConfigData>::Unload();
        engine::RenderSystem::Instance().UseNull({1080, 1920});
        engine::GameObject::Create("Bus").AddComponent<Korvel::GlobalEventManager>();
        events = &engine::GameObject::Create("Events").AddComponent<EventCounter>();
        MakeSound();
        flow = &engine::GameObject::Create("GameFlow").AddComponent<Korvel::Tumbra::GameFlowManager>();
        flow->gameConfigData = Korvel::Tumbra::GameConfigData::Instance();

        using namespace Korvel::Tumbra;
        engine::Transform& canvas = UIBuilder::CreateCanvas("Canvas").transform();
        main = &BuildMainPanel(canvas);
        touch = &BuildTouchAlarmPanel(canvas);
        curtain = &BuildTitleLoadPanel(canvas);
        tuning = &BuildTestPanel(canvas);
        debugButton = BuildDebugButton(canvas, true);
        ui = &BuildUIManager(nullptr, debugButton);
        toast = &BuildToast(canvas);
        popups = &BuildPopupController("Popups", canvas, false, [this](engine::Transform& holder) {
            title = &AddTitlePopup(holder);
            result = &AddResultPopup(holder, "https://store.example/tumbra", toast);
            setting = &AddSettingPopup(holder, Key::Popup::Setting, toast);
            settingGdpr = &AddSettingPopup(holder, Key::Popup::SettingPopup_GDPR, toast);
            rankingList = &AddRankingListPopup(holder);
        });
        MakeAds();
        // The game flow's start-up (three frames, then a second before the title popup opens), with
        // advertising up and the first rewarded advertisement loaded meanwhile.
        Seconds(1.1);
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        log.reset();
        FullWorldTest::TearDown();
    }

    // The house advertisements, quick to start and load, with the usual 5 s card.
    void MakeAds() {
        ads = &Korvel::AddGlobalAdsManager(engine::GameObject::Create("Ads"));
        Korvel::HouseAdsSettings settings;
        settings.initDelay = 0;
        settings.loadDelay = 0.1f;
        settings.length = AdLength;
        auto service = std::make_unique<Korvel::HouseAdsService>(settings, "device");
        house = service.get();
        ads->SetService(std::move(service));
        adsScreen = &Korvel::Tumbra::BuildHouseAdsScreen();
        ads->StartAdsInit();
    }
    // Watches the card on screen to its end and closes it.
    void WatchAdToTheEnd() {
        Seconds(AdLength + 0.05);
        adsScreen->closeButton->onClick.Invoke();
        Step();
    }

    void MakeSound() {
        auto& go = engine::GameObject::Create("Sound");
        sound = &go.AddComponent<Korvel::GlobalSoundManager>();
        engine::GameObject& tableObject = engine::GameObject::Create("Table");
        tableObject.SetActive(false);
        auto& table = tableObject.AddComponent<Korvel::SoundResourceTable>();
        table.soundFolderArray = std::vector<std::string>{"Common"};
        for (const char* key :
             {Key::Sound::Common_ClickButton, Key::Sound::BestScore, Key::Sound::OpenResult})
            table.sfxResources.push_back({key, engine::AudioClip::Silent(key, 1.0), 1.0f});
        // The flow plays the music from its start-up on.
        for (const char* key : {Key::Sound::BGM, Key::Sound::FeverBGM})
            table.bgmResources.push_back({key, engine::AudioClip::Silent(key, 1.0), 1.0f});
        tableObject.SetActive(true);
    }

    static void Step(int frames = 1) { engine::Engine::Instance().StepFrames(frames); }
    static void Seconds(double s) { engine::Engine::Instance().StepSeconds(s); }
    // A tap in the middle of the screen, pressed and released on consecutive frames.
    static void TapScreen(engine::Vec2 window = {540, 960}) {
        engine::Input::PushPointerMove(window);
        engine::Input::PushPointerDown(window);
        Step();
        engine::Input::PushPointerUp(window);
        Step();
    }
    // The state the animator plays now, by name.
    static bool Plays(engine::GameObject& go, const std::string& state) {
        auto* anim = go.GetComponent<engine::Animator>();
        return anim && anim->GetCurrentAnimatorStateInfo(0).IsName(state);
    }
    static bool Active(const char* path, engine::Transform& root) {
        engine::Transform* t = root.Find(path);
        return t && t->gameObject().activeInHierarchy();
    }
    static void Post(Korvel::Tumbra::EventType type) {
        Korvel::Tumbra::ManagerTable::EventManager()->PostNotification(type, nullptr);
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        // The flow's traces of a continue and a restart are written at error level on purpose.
        for (const auto& line : log->Lines())
            if (line.level == engine::LogLevel::Error && line.text != "OnContinueGame" &&
                line.text != "OnRestartGAme")
                out.push_back(line.text);
        return out;
    }
    // A run in play, as the title's play button leaves it.
    void StartRun() {
        title->OpenPopUp();
        title->playButton->onClick.Invoke();
        Seconds(0.5);
    }
    // The run ended and its result is up.
    void ShowResult() {
        Post(Korvel::Tumbra::EventType::GameOver);
        // The flow opens the result a second after the game over.
        for (int i = 0; i < 70 && !result->IsOpen(); ++i)
            Step();
        Step();
    }

    std::unique_ptr<engine::LogCapture> log;
    EventCounter* events = nullptr;
    Korvel::GlobalSoundManager* sound = nullptr;
    Korvel::Tumbra::GameFlowManager* flow = nullptr;
    Korvel::Tumbra::MainPanel* main = nullptr;
    Korvel::Tumbra::TouchAlarmPanel* touch = nullptr;
    Korvel::Tumbra::TitleLoadPanel* curtain = nullptr;
    Korvel::Tumbra::TestPanel* tuning = nullptr;
    engine::Button* debugButton = nullptr;
    Korvel::Tumbra::UIManager* ui = nullptr;
    Korvel::Tumbra::PopupController* popups = nullptr;
    Korvel::Tumbra::TitlePopup* title = nullptr;
    Korvel::Tumbra::ResultPopup* result = nullptr;
    Korvel::Tumbra::SettingPopUp* setting = nullptr;
    Korvel::Tumbra::SettingPopUp* settingGdpr = nullptr;
    Korvel::Tumbra::RankingListPopup* rankingList = nullptr;
    Korvel::Tumbra::ToastMessage* toast = nullptr;
    static constexpr float AdLength = 5;
    Korvel::GlobalAdsManager* ads = nullptr;
    Korvel::HouseAdsService* house = nullptr;
    Korvel::Tumbra::HouseAdsScreen* adsScreen = nullptr;
};
