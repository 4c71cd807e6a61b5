#pragma once
// The app from its boot scene, headless in a world of its own, against a real tumbra-server on
// loopback behind a front that can fail chosen requests. The user data (preferences, the kept
// sign-in) lives in a folder of the test, so a restart is a new world on the same device.
#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "backend/TestServer.h"
#include "boot/BootScenes.h"
#include "boot/KeyScene.h"
#include "boot/UIManager_Login.h"
#include "cloud/FirebaseManager_Auth.h"
#include "cloud/GlobalFirebaseManager.h"
#include "core/GlobalManagerTable.h"
#include "core/ManagerTable.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/Preferences.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "integration/FaultyFront.h"
#include "services/HouseConsentService.h"
#include "support/EngineFixture.h"
#include "support/Modules.h"
#include "ui/KeyPopup.h"
#include "ui/PopupController.h"
#include "ui/TitlePopup.h"
#include "util/DeploySettings.h"

namespace integration {

using tumbra::backend::test::TestServer;
using Outcome = Korvel::UIManager_Login::Outcome;

class LoginTest : public EngineTest {
protected:
    void Install(engine::World& world) override { enginetest::InstallAll(world); }
    void SetUp() override {
        EngineTest::SetUp();
        OpenDevice();
        engine::Preferences::Instance().DeleteAll();
    }

    // The player answered the consent form on an earlier start, so none is shown.
    void OpenDevice() {
        engine::Paths::SetUserDataDir(home_.Path());
        engine::Preferences::Instance().Open(home_.Path() / "prefs.json");
        engine::Preferences::Instance().SetInt(Korvel::HouseConsentService::KeyConsentDecision, 1);
    }

    void TearDown() override {
        watch_.Remove(); // the hook belongs to the world's frame loop
        EngineTest::TearDown();
    }

    // A new start of the app on the same device.
    void Restart() {
        watch_.Remove();
        NewWorld();
        OpenDevice();
        texts_.clear();
        outcome_ = Outcome::Running;
    }

    Korvel::DeploySettings Settings() {
        Korvel::DeploySettings settings(engine::Resources::LoadJsonFile(Korvel::DeploySettings::ShippedFile())
                                            .ValueOr(nlohmann::json::object()));
        settings.SetBackend(front_.Url());
        settings.Set("requestTimeoutSeconds", 5);
        return settings;
    }

    // Registers the scenes and loads the boot scene, as the app does.
    void Boot(Korvel::BootSettings boot = {}) {
        // Late in each frame, before a scene change takes the login away.
        watch_ = eng().AddHook(engine::FramePhase::Late, [this] { WatchLogin(); });
        boot.deploy = Settings();
        Korvel::RegisterBootScenes(boot);
        engine::SceneManager::Instance().LoadScene(Key::Scene::Load);
    }

    // One frame; with the answers waited for, each request of a fast server is answered in the
    // frame after it was sent, as in a headless run of the app. The requests the front holds on
    // purpose are left to the login's own time limit, so how loaded this machine is never decides
    // which request comes back in time.
    void Frame() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!engine::HttpClient::Instance().AwaitRequests(0.005, static_cast<size_t>(front_.Hanging())) &&
               std::chrono::steady_clock::now() < deadline) {
        }
        eng().Step();
    }
    void WatchLogin() {
        auto* login = engine::SceneManager::Instance().FindObjectOfType<Korvel::UIManager_Login>();
        if (!login) return;
        outcome_ = login->GetOutcome();
        if (engine::Text* text = login->progressText.Get())
            if (texts_.empty() || texts_.back() != text->text()) texts_.push_back(text->text());
    }

    // Frames until the condition holds; false after `seconds` of wall time.
    bool PumpUntil(const std::function<bool()>& condition, double seconds = 120) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                // Where it stood, for the failure's message.
                const auto lines = log_.Lines();
                for (size_t i = lines.size() > 25 ? lines.size() - 25 : 0; i < lines.size(); ++i)
                    std::cerr << "  log: " << lines[i].text << "\n";
                for (const std::string& text : texts_)
                    std::cerr << "  shown: " << text << "\n";
                return false;
            }
            Frame();
        }
        return true;
    }
    void PumpSeconds(double simulated) {
        const double until = engine::Time::unscaledTime() + simulated;
        while (engine::Time::unscaledTime() < until)
            Frame();
    }

    static bool TitleOpen() {
        auto* popups = Korvel::Tumbra::ManagerTable::PopupController();
        auto* title = popups ? popups->GetPopUp(Key::Popup::Title) : nullptr;
        return title && title->IsOpen();
    }
    bool PumpToTitle() { return PumpUntil(TitleOpen); }

    static std::string Uid() {
        auto* cloud = Korvel::GlobalManagerTable::FirebaseManager();
        return cloud && cloud->Auth() ? cloud->Auth()->GetCurrentUserId().value_or("") : "";
    }

    nlohmann::json Read(const std::string& path, const std::string& ns) {
        return server_.OperatorRead(path, ns);
    }
    void Write(const std::string& path, const std::string& ns, const nlohmann::json& value) {
        server_.OperatorWrite(path, ns, value);
    }

    // The game's own log lines carry a category prefix; a line matches when it ends with the text.
    static bool Is(const engine::LogLine& line, const std::string& text) {
        return line.text.size() >= text.size() &&
               line.text.compare(line.text.size() - text.size(), text.size(), text) == 0;
    }
    // Where the line first appears in the log; -1 when it does not.
    long LineAt(const std::string& text) const {
        const auto lines = log_.Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (Is(lines[i], text)) return static_cast<long>(i);
        return -1;
    }
    long Count(const std::string& text) const {
        const auto lines = log_.Lines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const engine::LogLine& l) { return Is(l, text); });
    }
    bool Logged(const std::string& part) const {
        for (const auto& line : log_.Lines())
            if (line.text.find(part) != std::string::npos) return true;
        return false;
    }
    bool Shown(const std::string& text) const {
        return std::find(texts_.begin(), texts_.end(), text) != texts_.end();
    }

    tumbra::backend::test::TempDir home_;
    TestServer server_;
    FaultyFront front_{server_.Port()};
    engine::LogCapture log_;
    engine::FrameHook watch_;
    // What the login showed and how it ended, as last seen.
    std::vector<std::string> texts_;
    Outcome outcome_ = Outcome::Running;
};

} // namespace integration
