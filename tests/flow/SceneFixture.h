#pragma once
// The whole game scene on the simulated clock with a null renderer, preferences in a file of the
// test's own (the tutorial already shown unless a test says otherwise), and the title up. Tests
// post the bus's events the course would post, press the popups' buttons and tap the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "audio/GlobalSoundManager.h"
#include "bot/AutoPlayer.h"
#include "cloud/GlobalDataManager.h"
#include "core/GlobalEventManager.h"
#include "core/GlobalManagerTable.h"
#include "core/ManagerTable.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "flow/BestScoreRecord.h"
#include "flow/GameFlowManager.h"
#include "flow/InGameScene.h"
#include "runners/Player.h"
#include "runners/PlayerManager.h"
#include "tests/support/FullWorldFixture.h"
#include "ui/ContinueButton.h"
#include "ui/HouseAdsScreen.h"
#include "ui/MainPanel.h"
#include "ui/ResultPopup.h"
#include "ui/TitlePopup.h"
#include "ui/TouchAlarmPanel.h"
#include "util/Random.h"

// A stored best score whose save answers as the test says.
class FakeBestScore : public Korvel::Tumbra::BestScoreRecord {
public:
    int32_t stored = 0;
    bool fails = false;
    int saves = 0;
    int32_t StoredBestScore() const override { return stored; }
    void SaveBestScore(int32_t score, std::function<void()> onSuccess,
                       std::function<void(const std::string&)> onFailure) override {
        ++saves;
        if (fails) return onFailure("the disk is full");
        stored = score;
        onSuccess();
    }
};

// The effect sources now playing the sound of the key, oldest first.
inline std::vector<engine::AudioSource*> PlayingSounds(const std::string& key) {
    std::vector<engine::AudioSource*> playing;
    for (engine::AudioSource* source : Korvel::GlobalManagerTable::SoundManager()->SfxSourceList())
        if (source->isPlaying() && source->clip() && source->clip()->name() == key) playing.push_back(source);
    return playing;
}

class SceneTest : public FullWorldTest {
protected:
    void SetUp() override {
        FullWorldTest::SetUp();
        log = std::make_unique<engine::LogCapture>();
        prefsFile_ = std::filesystem::temp_directory_path() /
                     ("tumbra-flow-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
        engine::Preferences::Instance().Open(prefsFile_);
        engine::Preferences::Instance().DeleteAll();
        BuildScene(3, TutorialShown());
        scene.flow->bestScoreRecord = &best;
        Seconds(1.2); // the start-up's frames and its second before the title
    }
    // The game scene in a fresh world, its random draws seeded, beside the device's data.
    void BuildScene(unsigned seed, bool tutorialShown) {
        Korvel::Random::Seed(seed);
        engine::RenderSystem::Instance().UseNull({1080, 1920});
        data = &engine::GameObject::Create("Data").AddComponent<Korvel::GlobalDataManager>();
        data->SetIsShowTutorial(tutorialShown);
        common::Result<Korvel::Tumbra::InGameScene> built = Korvel::Tumbra::BuildInGameScene();
        ASSERT_TRUE(built) << built.Error().message;
        scene = *built;
    }
    // The same device starting the game again: a new world on the preferences stored so far.
    void RestartGame() {
        NewWorld();
        engine::Preferences::Instance().Open(prefsFile_);
        BuildScene(3, TutorialShown());
        scene.flow->bestScoreRecord = &best;
        Seconds(1.2);
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        FullWorldTest::TearDown();
        log.reset();
        std::filesystem::remove(prefsFile_);
    }
    virtual bool TutorialShown() const { return true; }

    static void Step(int frames = 1) { engine::Engine::Instance().StepFrames(frames); }
    static void Seconds(double s) { engine::Engine::Instance().StepSeconds(s); }
    static void Post(Korvel::Tumbra::EventType type, Korvel::EventPayload payload = {}) {
        Korvel::Tumbra::ManagerTable::EventManager()->PostNotification(type, nullptr, payload);
    }
    static void TapScreen() {
        const engine::Vec2 centre{540, 960};
        engine::Input::PushPointerMove(centre);
        engine::Input::PushPointerDown(centre);
        Step();
        engine::Input::PushPointerUp(centre);
        Step();
    }
    // Play pressed on the title; returns once the camera has reached the whole course and the
    // display is up (a reset leaves the state at Start already).
    void StartRun() {
        ASSERT_TRUE(scene.titlePopup->IsOpen());
        scene.titlePopup->playButton->onClick.Invoke();
        for (int i = 0; i < 120 && !scene.mainPanel->gameObject().activeSelf(); ++i)
            Step();
        ASSERT_TRUE(scene.mainPanel->gameObject().activeSelf());
        ASSERT_EQ(scene.flow->GameState(), Korvel::Tumbra::GameState::Start);
    }
    // The bot keeps the local runner alive (and answers the popups from then on).
    Korvel::Tumbra::AutoPlayer& Bot() {
        return engine::GameObject::Create("Bot").AddComponent<Korvel::Tumbra::AutoPlayer>();
    }
    // The continue's advertisement, watched until its close button shows, then closed.
    static void WatchRewardedAd() {
        auto* ad = engine::SceneManager::Instance().FindObjectOfType<Korvel::Tumbra::HouseAdsScreen>();
        ASSERT_TRUE(ad);
        for (int i = 0; i < 1200 && !(ad->closeButton && ad->closeButton->gameObject().activeInHierarchy());
             ++i)
            Step();
        ASSERT_TRUE(ad->IsCardShown());
        ad->closeButton->onClick.Invoke();
        Step();
    }
    void Rounds(int n) {
        for (int i = 0; i < n; ++i)
            scene.flow->UpdateRound();
    }
    bool HasError(const std::string& text) const { return log->Contains(text, engine::LogLevel::Error); }

    std::unique_ptr<engine::LogCapture> log;
    FakeBestScore best;
    Korvel::Tumbra::InGameScene scene;
    Korvel::GlobalDataManager* data = nullptr;

private:
    std::filesystem::path prefsFile_;
};
