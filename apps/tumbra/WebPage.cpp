#include "WebPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Options.h"

#include "engine/net/HttpClient.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/time/Clock.h"
#include "util/DeploySettings.h"

namespace tumbra {
namespace {

// Wall time a fast session computes ticks within one page frame, so the page still draws and answers.
constexpr double kFastFrameBudgetSeconds = 0.012;
// Wall time a fast session holds its clock for the answers of the requests in flight, as a headless
// run of the program does: each answer of a working server arrives in the frame after its request,
// so the session plays the same whatever the speed of the machine, and the sign-in is not left
// behind by a clock that runs many times faster than the network.
constexpr double kFastAnswerWaitSeconds = 5;

// The browser's clock, stopped while the tab is hidden: the game resumes where it paused, with no
// burst of ticks for the time away.
class PageClock final : public engine::Clock {
public:
    double Now() const override { return paused_ ? pausedAt_ : Running() - away_; }
    void Pause() {
        if (paused_) return;
        pausedAt_ = Now();
        paused_ = true;
    }
    void Resume() {
        if (!paused_) return;
        away_ = Running() - pausedAt_;
        paused_ = false;
    }

private:
    double Running() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    double away_ = 0;
    double pausedAt_ = 0;
    bool paused_ = false;
};

struct PageSession {
    engine::Engine* engine = nullptr;
    PageClock* clock = nullptr; // null for a fast session, which runs on the simulated clock
    double seconds = -1;
    double start = 0;
    bool hidden = false;
    bool over = false;
    std::function<int()> finish;
    std::string reportFile;
    std::string recordFile;
    std::streamoff recordsSent = 0;
    // When a fast session began to hold its clock for answers; negative while it holds none.
    double awaitingSince = -1;
};

PageSession& Session() {
    static PageSession session;
    return session;
}

// Game time since the session began: ticks run, whatever clock paces them.
double Elapsed(const PageSession& s) {
    return static_cast<double>(s.engine->Ticks()) * s.engine->TickSeconds() - s.start;
}

bool TimeIsUp(const PageSession& s) {
    return s.engine->IsQuitRequested() || (s.seconds >= 0 && Elapsed(s) >= s.seconds - 1e-9);
}

std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void TellPage(const char* callback, const std::string& text) {
    // clang-format off
    EM_ASM({
        var name = UTF8ToString($0);
        if (Module[name]) Module[name](UTF8ToString($1));
    }, callback, text.c_str());
    // clang-format on
}

// Each whole line added to the record file since the last look is one finished run's record.
void SendNewRecords(PageSession& s) {
    if (s.recordFile.empty()) return;
    std::ifstream in(s.recordFile, std::ios::binary);
    if (!in || !in.seekg(s.recordsSent)) return;
    std::string line;
    while (std::getline(in, line) && !in.eof()) {
        s.recordsSent += static_cast<std::streamoff>(line.size()) + 1;
        if (!line.empty()) TellPage("onTumbraRecord", line);
    }
}

void End(PageSession& s) {
    s.over = true;
    emscripten_cancel_main_loop();
    const int code = s.finish();
    SendNewRecords(s);
    if (!s.reportFile.empty() && code == kExitOk)
        TellPage("onTumbraReport", ReadAll(s.reportFile));
    else if (code != kExitOk)
        TellPage("onTumbraError", "the session could not write its report");
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Requests of a fast session still out: the page answers them between its frames.
bool AnswersOut() {
    return !engine::HttpClient::Instance().AwaitRequests(0);
}

void Frame() {
    PageSession& s = Session();
    if (s.over || s.hidden) return;
    if (s.clock) {
        s.engine->Step();
    } else {
        if (AnswersOut()) {
            if (s.awaitingSince < 0) s.awaitingSince = WallSeconds();
            if (WallSeconds() - s.awaitingSince < kFastAnswerWaitSeconds) return;
        }
        s.awaitingSince = -1;
        // Only the last of a page frame's steps is ever seen. Drawing each of them cost more than the
        // simulation: WebGL rasterises every frame it is given, in software (SwiftShader) on a
        // machine without a GPU, and the page waits for it.
        auto& render = engine::RenderSystem::Instance();
        render.DrawOnlySavedFrames(true);
        const auto begun = std::chrono::steady_clock::now();
        do
            s.engine->Step();
        while (!TimeIsUp(s) && !AnswersOut() &&
               std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count() <
                   kFastFrameBudgetSeconds);
        render.DrawOnlySavedFrames(false);
        render.RenderFrame();
    }
    SendNewRecords(s);
    if (TimeIsUp(s)) End(s);
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    PageSession& s = Session();
    s.hidden = event->hidden != 0;
    if (s.clock) s.hidden ? s.clock->Pause() : s.clock->Resume();
    return EM_FALSE;
}

} // namespace

void SetPageOptions(Options& options) {
    if (options.seconds > 0 && options.reportFile.empty()) options.reportFile = kPageReportFile;
    if (options.recordFile.empty()) options.recordFile = kPageRecordFile;
}

common::Status ChoosePageBackend(Korvel::DeploySettings& settings, const std::string& url) {
    if (!url.empty()) settings.SetBackend(url);
    if (settings.GetString("backend").empty())
        return common::Fail("the page names no back end (it passes --backend with its own address)");
    return {};
}

void RunInPage(engine::Engine& engine, const Options& options, double seconds, std::function<int()> finish) {
    PageSession& s = Session();
    s.engine = &engine;
    s.seconds = seconds;
    s.finish = std::move(finish);
    s.reportFile = options.reportFile;
    s.recordFile = options.recordFile;
    if (options.fast) {
        // Ticks as fast as the page computes them, drawn once a page frame.
        engine.UseSimulatedClock();
        engine.SetSimulatedFrameTime(1.0 / options.drawFps);
    } else {
        auto clock = std::make_unique<PageClock>();
        s.clock = clock.get();
        engine.UseClock(std::move(clock));
    }
    s.start = static_cast<double>(engine.Ticks()) * engine.TickSeconds();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    EM_ASM({
        if (Module['tumbraLoopStarted']) Module['tumbraLoopStarted']();
    });
    // The browser's frames drive the game from here; the caller's stack stays as it is.
    emscripten_set_main_loop(Frame, 0, 1);
    __builtin_unreachable();
}

} // namespace tumbra
