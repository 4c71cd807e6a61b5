// The tuning lab: N runs of each persona, M worlds side by side on threads, measured and written as
// lab.json, deaths.csv and report.html. --compare plays the same seeds on two contents; --check is
// the content gate that ./test runs.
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

// The content folder (the installed one when none is named) passes the game's start-up checks, in a
// world of its own; the first problem is the one line.
common::Result<fs::path> UseContent(const std::string& dir) {
    fs::path root;
    if (dir.empty()) {
        common::Result<fs::path> folder = common::FindDataFolder(fs::path("deploy") / "settings.json");
        if (!folder) return folder.Error();
        root = *folder;
    } else {
        root = fs::absolute(dir);
    }
    engine::LogCapture capture;
    engine::Log::SetConsole(false);
    std::vector<std::string> problems;
    {
        engine::World check;
        engine::World::Scope current(check);
        engine::Resources::SetContentRoot(root);
        engine::InstallStandardModules(check, kDesignSize);
        for (const auto& list : {engine::AnimationLibrary::Instance().CheckAll(), Korvel::CheckContent(),
                                 Korvel::Tumbra::CheckRunnerTemplates()})
            problems.insert(problems.end(), list.begin(), list.end());
        if (const auto course = Korvel::Tumbra::LoadCheckedCourse(); !course)
            problems.push_back(course.Error().message);
    }
    if (problems.empty()) return root;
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
    return common::Fail("the content " + root.string() + " fails the start-up check: " + first + more);
}

// What one lab plays and where it writes: every run of every persona on one content.
struct Plan {
    fs::path content;
    std::vector<Korvel::Tumbra::BotPersona> personas;
    int runs = 0;
    double cap = 0;
    fs::path out;
};

struct Batch {
    std::vector<std::vector<tumbra_lab::PersonaRuns>> results; // by plan
    std::string error;
    double wallSeconds = 0;
};

// Every run of every plan, the next free one taken by whichever thread is free; each lands in its own
// place, so the order of the results is the order of the seeds whatever the threads did. Each run is a
// world of its own on its plan's content, so runs of two contents play side by side.
Batch RunAll(const std::vector<Plan>& plans, uint64_t firstSeed, int threads) {
    Batch batch;
    struct Job {
        size_t plan, persona;
        int run;
    };
    std::vector<Job> jobs;
    std::vector<tumbra_lab::StageNames> stages;
    for (size_t p = 0; p < plans.size(); ++p) {
        common::Result<tumbra_lab::StageNames> names = tumbra_lab::LoadStageNames(plans[p].content);
        if (!names) {
            batch.error = names.Error().message;
            return batch;
        }
        stages.push_back(std::move(*names));
        auto& results = batch.results.emplace_back();
        for (size_t k = 0; k < plans[p].personas.size(); ++k) {
            results.push_back({plans[p].personas[k],
                               std::vector<tumbra_lab::RunFigures>(static_cast<size_t>(plans[p].runs))});
            for (int i = 0; i < plans[p].runs; ++i)
                jobs.push_back({p, k, i});
        }
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorLock;
    auto work = [&] {
        for (size_t n; !failed && (n = next++) < jobs.size();) {
            const Job& job = jobs[n];
            const Plan& plan = plans[job.plan];
            auto figures = tumbra_lab::PlayRun(plan.content, firstSeed + static_cast<uint64_t>(job.run),
                                               plan.personas[job.persona], plan.cap, stages[job.plan]);
            if (!figures) {
                std::lock_guard lock(errorLock);
                if (!failed.exchange(true)) batch.error = figures.Error().message;
                return;
            }
            batch.results[job.plan][job.persona].runs[static_cast<size_t>(job.run)] = std::move(*figures);
        }
    };
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (size_t t = 0; t < std::min(static_cast<size_t>(threads), jobs.size()); ++t)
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

// Plays the plans together and writes each one's three files; their summaries come back.
int Lab(const Options& o, const std::vector<Plan>& plans, std::vector<nlohmann::json>* summaries = nullptr) {
    const int threads = o.threads > 0 ? o.threads : std::max(1u, std::thread::hardware_concurrency());
    Batch batch = RunAll(plans, o.firstSeed, threads);
    if (!batch.error.empty()) {
        std::cerr << "tumbra-lab: " << batch.error << "\n";
        return tumbra_lab::kExitFailure;
    }
    for (size_t p = 0; p < plans.size(); ++p) {
        const Plan& plan = plans[p];
        tumbra_lab::LabSettings settings{plan.runs, plan.cap, o.firstSeed};
        nlohmann::json summary = tumbra_lab::Summarise(settings, batch.results[p]);
        fs::create_directories(plan.out);
        if (!WriteFile(plan.out / "lab.json", summary.dump(1) + "\n") ||
            !WriteFile(plan.out / "deaths.csv", tumbra_lab::DeathsCsv(batch.results[p])) ||
            !WriteFile(plan.out / "report.html", tumbra_lab::ReportHtml(summary, nullptr)))
            return tumbra_lab::kExitFailure;
        const size_t total = plan.personas.size() * static_cast<size_t>(plan.runs);
        std::printf("tumbra-lab: %zu runs on %d threads in %.1f s wall (%.1f runs/s); wrote %s\n", total,
                    threads, batch.wallSeconds, static_cast<double>(total) / batch.wallSeconds,
                    (plan.out / "report.html").c_str());
        if (summaries) summaries->push_back(std::move(summary));
    }
    return tumbra_lab::kExitOk;
}

int Check(const Options& o, const fs::path& content) {
    const fs::path out = o.out;
    std::vector<nlohmann::json> summaries;
    if (int code = Lab(o,
                       {{content,
                         {Korvel::Tumbra::BotPersona::SkilledPlayer()},
                         kCheckSkilledRuns,
                         kCheckSkilledSeconds,
                         out / "skilled"},
                        {content,
                         {Korvel::Tumbra::BotPersona::Novice()},
                         kCheckNoviceRuns,
                         kCheckNoviceSeconds,
                         out / "novice"}},
                       &summaries))
        return code;
    const nlohmann::json &skilled = summaries[0], &novice = summaries[1];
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

// Both contents play side by side, each run in a world of its own on its content.
int Compare(const Options& o) {
    std::vector<Plan> plans;
    for (const auto& [dir, sub] : {std::pair{o.compareA, "a"}, std::pair{o.compareB, "b"}}) {
        common::Result<fs::path> content = UseContent(dir);
        if (!content) {
            std::cerr << "tumbra-lab: --compare " << content.Error().message << "\n";
            return tumbra_lab::kExitBadInput;
        }
        plans.push_back({*content, o.personas, o.runs, o.capSeconds, fs::path(o.out) / sub});
    }
    std::vector<nlohmann::json> summaries;
    if (int code = Lab(o, plans, &summaries)) return code;
    nlohmann::json &a = summaries[0], &b = summaries[1];
    a["lab"]["content"] = fs::absolute(o.compareA).string();
    b["lab"]["content"] = fs::absolute(o.compareB).string();
    const nlohmann::json comparison = tumbra_lab::Compare(a, b);
    const fs::path out = o.out;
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
    common::Result<fs::path> content = UseContent(o.content);
    if (!content) {
        std::cerr << "tumbra-lab: " << content.Error().message << "\n";
        return tumbra_lab::kExitBadInput;
    }
    if (o.check) return Check(o, *content);
    return Lab(o, {{*content, o.personas, o.runs, o.capSeconds, o.out}});
}
