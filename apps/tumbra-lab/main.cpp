// The tuning lab: N runs of each persona, M worlds side by side on threads, measured and written as
// lab.json, deaths.csv and report.html. --compare plays the same seeds on two contents; --check is
// the content gate that ./test runs.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

#include "LabOptions.h"
#include "LabReport.h"
#include "LabRun.h"
#include "LabSummary.h"
#include "common/DataFolder.h"
#include "core/ContentCheck.h"
#include "course/CourseBuilder.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "engine/world/StandardModules.h"
#include "engine/world/World.h"
#include "runners/RunnerTemplateCheck.h"

namespace fs = std::filesystem;
using tumbra_lab::Options;

namespace {

constexpr engine::Vec2 kDesignSize{1080, 1920};

// The gate's budget: enough skilled passes of every stage to see a stage that kills, and the hundred
// novice first runs the first-run figure is stated for.
constexpr int kCheckSkilledRuns = 24;
constexpr double kCheckSkilledSeconds = 90;
constexpr int kCheckNoviceRuns = 100;
constexpr double kCheckNoviceSeconds = 15;

// The content folder in use passes the game's start-up checks; the first problem is the one line.
common::Status UseContent(const std::string& dir) {
    if (dir.empty()) {
        common::Result<fs::path> folder = common::FindDataFolder(fs::path("deploy") / "settings.json");
        if (!folder) return folder.Error();
        engine::Resources::SetContentRoot(*folder);
    } else {
        engine::Resources::SetContentRoot(fs::absolute(dir));
    }
    engine::LogCapture capture;
    engine::Log::SetConsole(false);
    std::vector<std::string> problems;
    {
        engine::World check;
        engine::World::Scope current(check);
        engine::InstallStandardModules(check, kDesignSize);
        for (const auto& list : {engine::AnimationLibrary::Instance().CheckAll(), Korvel::CheckContent(),
                                 Korvel::Tumbra::CheckRunnerTemplates()})
            problems.insert(problems.end(), list.begin(), list.end());
        try {
            Korvel::Tumbra::LoadCheckedCourse();
        } catch (const std::exception& e) {
            problems.push_back(e.what());
        }
    }
    if (problems.empty()) return {};
    // A problem may be a heading with its list below; the heading and its first entry make the line.
    std::string first = problems.front();
    if (size_t end = first.find('\n'); end != std::string::npos) {
        const size_t second = first.find('\n', end + 1);
        std::string entry =
            first.substr(end + 1, second == std::string::npos ? std::string::npos : second - end - 1);
        entry.erase(0, entry.find_first_not_of(" -\t"));
        first = first.substr(0, end) + " " + entry;
    }
    const std::string more =
        problems.size() > 1 ? " (and " + std::to_string(problems.size() - 1) + " more problems)" : "";
    return common::Fail("the content " + engine::Resources::ContentRoot().string() +
                        " fails the start-up check: " + first + more);
}

struct Batch {
    std::vector<tumbra_lab::PersonaRuns> results;
    std::string error;
    double wallSeconds = 0;
};

// Every run of every persona, the next free one taken by whichever thread is free; each lands in its
// own place, so the order of the results is the order of the seeds whatever the threads did.
Batch RunAll(const std::vector<Korvel::Tumbra::BotPersona>& personas, int runs, uint64_t firstSeed,
             double cap, int threads) {
    Batch batch;
    const tumbra_lab::StageNames stages = tumbra_lab::LoadStageNames();
    for (const auto& p : personas)
        batch.results.push_back({p, std::vector<tumbra_lab::RunFigures>(static_cast<size_t>(runs))});
    const size_t total = personas.size() * static_cast<size_t>(runs);
    // The game reads some of its configuration on first use into caches shared by the process, which
    // are not made to be filled from several threads at once. Runs on this thread first fill them: a
    // skilled one that meets items and computer runners, and one that dies and takes a continue.
    Korvel::Tumbra::BotPersona continuing = Korvel::Tumbra::BotPersona::Novice();
    continuing.continues = 1;
    for (const auto& persona : {Korvel::Tumbra::BotPersona::SkilledPlayer(), continuing})
        if (auto warm = tumbra_lab::PlayRun(firstSeed, persona, std::min(cap, 60.0), stages); !warm) {
            batch.error = warm.Error().message;
            return batch;
        }
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorLock;
    auto work = [&] {
        for (size_t job; !failed && (job = next++) < total;) {
            const size_t p = job / static_cast<size_t>(runs), i = job % static_cast<size_t>(runs);
            auto figures = tumbra_lab::PlayRun(firstSeed + i, personas[p], cap, stages);
            if (!figures) {
                std::lock_guard lock(errorLock);
                if (!failed.exchange(true)) batch.error = figures.Error().message;
                return;
            }
            batch.results[p].runs[i] = std::move(*figures);
        }
    };
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (size_t t = 0; t < std::min(static_cast<size_t>(threads), total); ++t)
        pool.emplace_back(work);
    for (std::thread& t : pool)
        t.join();
    batch.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return batch;
}

bool WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) std::cerr << "tumbra-lab: " << file.string() << " cannot be written\n";
    return static_cast<bool>(out);
}

// Plays the lab on the content in use and writes its three files; the summary comes back.
int Lab(const Options& o, const std::vector<Korvel::Tumbra::BotPersona>& personas, int runs, double cap,
        const fs::path& out, nlohmann::json* summaryOut = nullptr) {
    const int threads = o.threads > 0 ? o.threads : std::max(1u, std::thread::hardware_concurrency());
    Batch batch = RunAll(personas, runs, o.firstSeed, cap, threads);
    if (!batch.error.empty()) {
        std::cerr << "tumbra-lab: " << batch.error << "\n";
        return tumbra_lab::kExitFailure;
    }
    tumbra_lab::LabSettings settings{runs, cap, o.firstSeed};
    nlohmann::json summary = tumbra_lab::Summarise(settings, batch.results);
    fs::create_directories(out);
    if (!WriteFile(out / "lab.json", summary.dump(1) + "\n") ||
        !WriteFile(out / "deaths.csv", tumbra_lab::DeathsCsv(batch.results)) ||
        !WriteFile(out / "report.html", tumbra_lab::ReportHtml(summary, nullptr)))
        return tumbra_lab::kExitFailure;
    const size_t total = personas.size() * static_cast<size_t>(runs);
    std::printf("tumbra-lab: %zu runs on %d threads in %.1f s wall (%.1f runs/s); wrote %s\n", total, threads,
                batch.wallSeconds, static_cast<double>(total) / batch.wallSeconds,
                (out / "report.html").c_str());
    if (summaryOut) *summaryOut = std::move(summary);
    return tumbra_lab::kExitOk;
}

int Check(const Options& o) {
    const fs::path out = o.out;
    nlohmann::json skilled, novice;
    if (int code = Lab(o, {Korvel::Tumbra::BotPersona::SkilledPlayer()}, kCheckSkilledRuns,
                       kCheckSkilledSeconds, out / "skilled", &skilled))
        return code;
    if (int code = Lab(o, {Korvel::Tumbra::BotPersona::Novice()}, kCheckNoviceRuns, kCheckNoviceSeconds,
                       out / "novice", &novice))
        return code;
    std::vector<std::string> failures = tumbra_lab::GateFailures(skilled);
    for (const std::string& f : tumbra_lab::GateFailures(novice))
        failures.push_back(f);
    for (const std::string& f : failures)
        std::cerr << "tumbra-lab --check: " << f << "\n";
    if (!failures.empty()) return tumbra_lab::kExitFailure;
    std::cout << "tumbra-lab --check: the content passes (skilled: no stage above 2 % of its passes; novice: "
              << novice["personas"][0]["first15s"]["deathShare"].get<double>() * 100
              << " % of first runs end in their first 15 s)\n";
    return tumbra_lab::kExitOk;
}

nlohmann::json ReadSummary(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

// The content is the process's own, so each content plays in a process of its own, one after the
// other with every thread.
int Compare(const Options& o) {
    const fs::path out = o.out;
    for (const auto& [dir, sub] : {std::pair{o.compareA, "a"}, std::pair{o.compareB, "b"}}) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child < 0) {
            std::cerr << "tumbra-lab: cannot start the run of " << dir << "\n";
            return tumbra_lab::kExitFailure;
        }
        if (child == 0) {
            int code = tumbra_lab::kExitBadInput;
            if (common::Status usable = UseContent(dir); !usable)
                std::cerr << "tumbra-lab: --compare " << usable.Error().message << "\n";
            else
                code = Lab(o, o.personas, o.runs, o.capSeconds, out / sub);
            std::fflush(stdout);
            _exit(code);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status)) {
            std::cerr << "tumbra-lab: the run of " << dir << " stopped abnormally\n";
            return tumbra_lab::kExitFailure;
        }
        if (WEXITSTATUS(status) != 0) return WEXITSTATUS(status);
    }
    nlohmann::json a = ReadSummary(out / "a" / "lab.json"), b = ReadSummary(out / "b" / "lab.json");
    if (a.is_discarded() || b.is_discarded()) {
        std::cerr << "tumbra-lab: the summaries of the two contents cannot be read back\n";
        return tumbra_lab::kExitFailure;
    }
    a["lab"]["content"] = fs::absolute(o.compareA).string();
    b["lab"]["content"] = fs::absolute(o.compareB).string();
    const nlohmann::json comparison = tumbra_lab::Compare(a, b);
    if (!WriteFile(out / "compare.json", comparison.dump(1) + "\n") ||
        !WriteFile(out / "report.html", tumbra_lab::ReportHtml(b, &comparison)))
        return tumbra_lab::kExitFailure;
    std::cout << tumbra_lab::CompareText(comparison);
    return tumbra_lab::kExitOk;
}

} // namespace

int main(int argc, char** argv) {
    auto parsed = tumbra_lab::ParseOptions(argc, argv);
    if (auto* stop = std::get_if<tumbra_lab::OptionsExit>(&parsed)) {
        (stop->code == tumbra_lab::kExitOk ? std::cout : std::cerr)
            << (stop->code ? "tumbra-lab: " : "") << stop->text << "\n";
        return stop->code;
    }
    const Options& o = std::get<Options>(parsed);
    engine::Log::SetName("tumbra-lab");
    if (!o.compareA.empty()) return Compare(o);
    if (common::Status usable = UseContent(o.content); !usable) {
        std::cerr << "tumbra-lab: " << usable.Error().message << "\n";
        return tumbra_lab::kExitBadInput;
    }
    if (o.check) return Check(o);
    return Lab(o, o.personas, o.runs, o.capSeconds, o.out);
}
