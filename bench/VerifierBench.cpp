// The verifier's aims: replayed minutes of play per minute on one thread and on eight, the time from
// a game over's submission to the verified place a player's game reads, and a burst of a thousand
// submissions judged without a lost or doubled ranking write. Against the real server on loopback.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <spdlog/spdlog.h>

#include "Judge.h"
#include "Verifier.h"
#include "backend/Server.h"
#include "backend/Settings.h"
#include "engine/log/Log.h"
#include "flow/RunReplay.h"
#include "protocol/RankingRecord.h"
#include "tests/support/RecordedRun.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kNs = "TestRanking";
constexpr const char* kToken = "operator-token-for-the-verifier-benchmark";

// A few of the bot's runs, long and short, made once.
const std::vector<Korvel::Tumbra::RunRecord>& Runs() {
    static const std::vector<Korvel::Tumbra::RunRecord> runs = [] {
        engine::Log::SetConsole(false);
        std::vector<Korvel::Tumbra::RunRecord> made;
        for (unsigned seed : {3u, 7u, 11u, 19u})
            if (auto run = testsupport::PlayRecordedRun(seed, 120)) made.push_back(*run);
        return made;
    }();
    return runs;
}

double PlayedSeconds(const Korvel::Tumbra::RunRecord& run) {
    return run.ticks * run.tickSeconds;
}

// Each of `threads` replays every run once an iteration, in worlds of its own; the counter is the
// play replayed a wall minute, in minutes.
void BM_VerifierReplay(benchmark::State& state) {
    const auto& runs = Runs();
    if (runs.empty()) return state.SkipWithError("the bot kept no run");
    const int threads = static_cast<int>(state.range(0));
    double played = 0, wall = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::vector<std::thread> pool;
        std::atomic<int> failures{0};
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                for (const auto& run : runs)
                    if (tumbra::verifier::Judge(testsupport::SubmissionOf(run.ToLine()), run.playedAtMs)
                            .reason != "")
                        ++failures;
            });
        for (auto& thread : pool)
            thread.join();
        if (failures) return state.SkipWithError("a run of the bot did not verify");
        wall += std::chrono::duration<double>(Clock::now() - start).count();
        for (const auto& run : runs)
            played += PlayedSeconds(run) * threads;
    }
    state.counters["play_min_per_min"] = played / wall;
    state.counters["runs"] = static_cast<double>(runs.size());
}
BENCHMARK(BM_VerifierReplay)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A tumbra-server on loopback with its data in a fresh folder, and players who sign up to it.
struct Loopback {
    tumbra::backend::Server server;
    std::filesystem::path dir;
    std::unique_ptr<httplib::Client> http;

    bool Start() {
        dir = std::filesystem::temp_directory_path() /
              ("tumbra-verifier-bench-" + std::to_string(std::random_device{}()));
        tumbra::backend::Settings settings = tumbra::backend::Settings::Embedded(dir);
        settings.operatorToken = kToken;
        settings.logLevel = "error";
        // The server logs through spdlog's default logger, which its own program sets from the settings.
        spdlog::set_level(spdlog::level::err);
        settings.threads = 8;
        if (!server.Start(settings)) return false;
        http = std::make_unique<httplib::Client>("127.0.0.1", server.Port());
        http->set_keep_alive(true);
        return true;
    }
    ~Loopback() {
        server.Stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::pair<std::string, std::string> SignUp() {
        auto reply = http->Post(("/v1/accounts:signUp?key=" + server.Auth().Settings().apiKey).c_str(),
                                R"({"returnSecureToken":true})", "application/json");
        const auto answer = nlohmann::json::parse(reply ? reply->body : "", nullptr, false);
        if (!answer.is_object()) return {};
        return {answer.value("localId", ""), answer.value("idToken", "")};
    }
    int Submit(const std::pair<std::string, std::string>& player, const Korvel::RunSubmission& run) {
        auto reply =
            http->Put(("/submissions/" + player.first + ".json?ns=" + kNs + "&auth=" + player.second).c_str(),
                      run.ToJson().dump(), "application/json");
        return reply ? reply->status : 0;
    }
    nlohmann::json Read(const std::string& path, const std::string& token) {
        auto reply = http->Get(("/" + path + ".json?ns=" + kNs + "&auth=" + token).c_str());
        return nlohmann::json::parse(reply ? reply->body : "", nullptr, false);
    }
    tumbra::verifier::VerifierOptions Options(int threads) {
        tumbra::verifier::VerifierOptions options;
        options.server = server.BaseUrl();
        options.operatorToken = kToken;
        options.instances = {kNs};
        options.threads = threads;
        return options;
    }
};

// A player's game over: the submission written, then the verdict read every 100 ms as the game
// reads it, then the board that holds the verified place. The time is all of that.
void BM_VerifierGameOverToVerifiedPlace(benchmark::State& state) {
    const auto& runs = Runs();
    if (runs.empty()) return state.SkipWithError("the bot kept no run");
    Loopback loop;
    if (!loop.Start()) return state.SkipWithError("the server did not start");
    tumbra::verifier::Verifier verifier(loop.Options(2));
    if (!verifier.Start()) return state.SkipWithError("the verifier did not start");
    std::vector<double> millis;
    size_t next = 0;
    for (auto _ : state) {
        const auto player = loop.SignUp();
        Korvel::RunSubmission run = testsupport::SubmissionOf(runs[next++ % runs.size()].ToLine());
        run.id = "-" + std::to_string(next);
        const auto start = Clock::now();
        if (loop.Submit(player, run) != 200) return state.SkipWithError("the submission was refused");
        while (loop.Read("submissions/" + player.first, player.second).value("state", "") == "pending")
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto board = loop.Read("ranking", player.second);
        millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!board.contains(player.first)) return state.SkipWithError("the run was not ranked");
    }
    std::sort(millis.begin(), millis.end());
    state.counters["median_ms"] = millis[millis.size() / 2];
}
BENCHMARK(BM_VerifierGameOverToVerifiedPlace)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

// A thousand players submit at once; every one is judged once and ranked once.
void BM_VerifierBurstOf1000(benchmark::State& state) {
    const auto& runs = Runs();
    if (runs.empty()) return state.SkipWithError("the bot kept no run");
    for (auto _ : state) {
        state.PauseTiming();
        Loopback loop;
        if (!loop.Start()) return state.SkipWithError("the server did not start");
        std::vector<std::pair<std::string, std::string>> players;
        for (int i = 0; i < 1000; ++i)
            players.push_back(loop.SignUp());
        tumbra::verifier::Verifier verifier(loop.Options(static_cast<int>(state.range(0))));
        state.ResumeTiming();
        if (!verifier.Start()) return state.SkipWithError("the verifier did not start");
        for (size_t i = 0; i < players.size(); ++i) {
            Korvel::RunSubmission run = testsupport::SubmissionOf(runs[i % runs.size()].ToLine());
            run.id = "-" + std::to_string(i);
            if (loop.Submit(players[i], run) != 200) return state.SkipWithError("a submission was refused");
        }
        if (!verifier.WaitForVerdicts(1000, std::chrono::minutes(10)))
            return state.SkipWithError("the burst was not judged within ten minutes");
        state.PauseTiming();
        const auto board = loop.Read("ranking", players[0].second);
        int ranked = 0;
        for (const auto& player : players)
            ranked += board.contains(player.first);
        state.counters["replays"] = verifier.Replays();
        state.counters["ranking_writes"] = verifier.RankingWrites();
        state.counters["ranked"] = ranked;
        verifier.Stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VerifierBurstOf1000)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
