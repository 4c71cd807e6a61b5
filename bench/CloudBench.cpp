// The cloud's cost to the frame: draining a burst of completions late in one frame, a frame while
// requests hang on a dead back end against one without them, and one user-record write end to end
// against the game's own back end on loopback.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <netinet/in.h>
#include <optional>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "BenchWorld.h"
#include "apps/tumbra/EmbeddedBackend.h"
#include "cloud/CloudStartup.h"
#include "cloud/FirebaseManager_Auth.h"
#include "cloud/FirebaseManager_DB.h"
#include "cloud/GlobalFirebaseManager.h"
#include "engine/log/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "util/DeploySettings.h"

namespace {

void BM_CloudDrain_1kCompletions(benchmark::State& state) {
    BenchWorld world;
    Korvel::FirebaseManager_DB db;
    int ran = 0;
    for (auto _ : state) {
        // Queuing the thousand callbacks is left untimed, so only the drain is measured. Each one
        // refers to the local counter, which outlives the queue's use of it because the drain runs
        // in the same iteration.
        state.PauseTiming();
        for (int i = 0; i < 1000; ++i)
            db.AddCallBack([&ran] { ++ran; });
        state.ResumeTiming();
        db.RunMainThreadCallBack();
    }
    benchmark::DoNotOptimize(ran);
}
BENCHMARK(BM_CloudDrain_1kCompletions)->Unit(benchmark::kMicrosecond);

// The random suffix keeps runs from sharing a directory; removing it is left to the caller.
std::filesystem::path FreshDir(const char* name) {
    auto dir =
        std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    return dir;
}

// The shipped deployment settings; a file that cannot be read stops the benchmark with its reason
// rather than timing a cloud without an address.
std::optional<Korvel::DeploySettings> ShippedSettings(benchmark::State& state) {
    common::Result<nlohmann::json> values =
        engine::Resources::LoadJsonFile(Korvel::DeploySettings::ShippedFile());
    if (!values) {
        state.SkipWithError(values.Error().message.c_str());
        return std::nullopt;
    }
    return Korvel::DeploySettings(std::move(*values));
}

// A listener that completes connections and never answers: a back end that hangs.
struct DeadBackend {
    int fd = -1;
    int port = 0;
    // Nothing ever calls accept: the kernel completes the handshakes itself and holds them in the
    // backlog. A backlog of 128 leaves room for the 20 reads, which then connect and wait.
    DeadBackend() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing the address leaves the port at 0, which asks the kernel for a free one;
        // getsockname reads the chosen port back after the bind.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd, 128);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~DeadBackend() { ::close(fd); }
};

// arg 0: no cloud; arg 1: 20 reads in flight to a back end that never answers.
void BM_CloudFrame_DeadBackend(benchmark::State& state) {
    BenchWorld world;
    auto& eng = engine::Engine::Instance();
    DeadBackend dead;
    Korvel::FirebaseManager_DB* db = nullptr;
    if (state.range(0) == 1) {
        std::optional<Korvel::DeploySettings> shipped = ShippedSettings(state);
        if (!shipped) return;
        Korvel::DeploySettings& settings = *shipped;
        settings.SetBackend("http://127.0.0.1:" + std::to_string(dead.port));
        auto& go = Korvel::MakeCloudObject(settings);
        db = go.GetComponent<Korvel::FirebaseManager_DB>();
        db->timeoutSeconds = 3600;
        db->SetDefaultInstance(settings.GetString("defaultDbUrl"));
        db->Init(go.GetComponent<Korvel::GlobalFirebaseManager>()->InstanceTable());
        for (int i = 0; i < 20; ++i)
            db->LoadData("Common", "x", nullptr, nullptr, nullptr);
    }
    for (auto _ : state)
        eng.Step();
}
BENCHMARK(BM_CloudFrame_DeadBackend)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One user-record write to the embedded back end, from the call to the success callback.
void BM_CloudSaveUserRecord_Loopback(benchmark::State& state) {
    const auto home = FreshDir("tumbra-bench-cloud-");
    Korvel::EmbeddedBackend backend;
    BenchWorld world;
    engine::Paths::SetUserDataDir(home);
    engine::Preferences::Instance().Open(home / "prefs.json");
    auto& eng = engine::Engine::Instance();
    std::optional<Korvel::DeploySettings> shipped = ShippedSettings(state);
    if (!shipped) return;
    Korvel::DeploySettings& settings = *shipped;
    if (common::Status chosen = Korvel::ChooseBackend(settings, "", home, backend); !chosen) {
        state.SkipWithError(chosen.Error().message.c_str());
        return;
    }
    auto& go = Korvel::MakeCloudObject(settings);
    auto* cloud = go.GetComponent<Korvel::GlobalFirebaseManager>();
    auto pump = [&](const bool& flag) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!flag && std::chrono::steady_clock::now() < deadline)
            eng.Step();
    };
    bool started = false, signedIn = false;
    cloud->Init([&] { started = true; }, nullptr);
    pump(started);
    cloud->Auth()->SignInGuestAsync([&] { signedIn = true; }, nullptr);
    pump(signedIn);
    const std::string uid = cloud->Auth()->GetCurrentUserId().value_or("");
    cloud->ChangeTargetUserDBKey(uid);
    int score = 0;
    for (auto _ : state) {
        bool saved = false;
        cloud->UpdateSaveData(
            {{"users/" + uid + "/state/", {{"bestScore", ++score}}}}, [&] { saved = true; }, nullptr);
        cloud->SaveDataAtOnce();
        pump(saved);
        if (!saved) state.SkipWithError("the write did not complete");
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}
BENCHMARK(BM_CloudSaveUserRecord_Loopback)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace
