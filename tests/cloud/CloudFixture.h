#pragma once
// A world with the cloud's persistent object pointed at a real tumbra-server on loopback, its user
// data (preferences, the kept sign-in) in a folder of its own.
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "backend/TestServer.h"
#include "cloud/CloudStartup.h"
#include "cloud/FirebaseCoreManager.h"
#include "cloud/FirebaseManager_Auth.h"
#include "cloud/FirebaseManager_DB.h"
#include "cloud/GlobalDataManager.h"
#include "cloud/GlobalFirebaseManager.h"
#include "cloud/GlobalTimeManager.h"
#include "cloud/RankingManager.h"
#include "core/GlobalManagerTable.h"
#include "engine/prefs/Preferences.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "support/EngineFixture.h"
#include "support/Modules.h"
#include "util/DeploySettings.h"

namespace cloudtest {

using tumbra::backend::test::TestServer;

inline Korvel::DeploySettings SettingsFor(const std::string& backend, double timeoutSeconds = 5) {
    Korvel::DeploySettings settings(engine::Resources::LoadJsonFile(Korvel::DeploySettings::ShippedFile())
                                        .ValueOr(nlohmann::json::object()));
    settings.SetBackend(backend);
    settings.Set("requestTimeoutSeconds", timeoutSeconds);
    return settings;
}

class CloudTest : public EngineTest {
protected:
    void Install(engine::World& world) override { enginetest::InstallAll(world); }
    void SetUp() override {
        EngineTest::SetUp();
        engine::Paths::SetUserDataDir(home_.Path());
        engine::Preferences::Instance().Open(home_.Path() / "prefs.json");
        engine::Preferences::Instance().DeleteAll();
    }
    // A new run of the game on the same device: a new world, the same user data.
    void Restart() {
        NewWorld();
        engine::Preferences::Instance().Open(home_.Path() / "prefs.json");
    }

    // The cloud object, started against the server; returns once the core is up.
    void StartCloud(const Korvel::DeploySettings& settings) {
        Korvel::MakeCloudObject(settings);
        bool started = false;
        Cloud()->Init([&] { started = true; }, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return started; }));
    }
    void StartCloud() { StartCloud(SettingsFor(server_.Get().BaseUrl())); }

    // Steps frames until the condition holds; false after `seconds` of wall time (answers of the
    // server arrive on its own threads, so frames are stepped until they are in).
    bool PumpUntil(const std::function<bool()>& condition, double seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            eng().Step();
            std::this_thread::yield();
        }
        return true;
    }

    std::string SignIn() {
        bool done = false;
        Auth()->SignInGuestAsync([&] { done = true; }, [&] { done = true; });
        EXPECT_TRUE(PumpUntil([&] { return done; }));
        return Auth()->GetCurrentUserId().value_or("");
    }

    // The node as the operator reads it.
    nlohmann::json Read(const std::string& path, const std::string& ns) {
        return server_.OperatorRead(path, ns);
    }
    void Write(const std::string& path, const std::string& ns, const nlohmann::json& value) {
        server_.OperatorWrite(path, ns, value);
    }

    Korvel::GlobalFirebaseManager* Cloud() { return Korvel::GlobalManagerTable::FirebaseManager(); }
    Korvel::FirebaseManager_Auth* Auth() { return Cloud()->Auth(); }
    Korvel::FirebaseManager_DB* DB() { return Cloud()->DB(); }

    tumbra::backend::test::TempDir home_;
    TestServer server_;
};

} // namespace cloudtest
