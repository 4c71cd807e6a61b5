#include "LabRun.h"

#include "LabProbe.h"
#include "bot/AutoPlayer.h"
#include "core/RunTape.h"
#include "course/CourseBuilder.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/world/World.h"
#include "flow/InGameScene.h"
#include "flow/SealedWorld.h"
#include "util/Random.h"

namespace tumbra_lab {

namespace {
// The game's own tick, as a window or headless session plays it.
constexpr double kTickSeconds = 1.0 / 60;
constexpr double kDrawFps = 60;
// Game time a run may take before play is pressed, and after its last death for the result popup:
// a run that takes longer is stuck, and is reported rather than waited on.
constexpr double kMostSecondsAroundTheRun = 120;
} // namespace

common::Result<StageNames> LoadStageNames(const std::filesystem::path& content) {
    engine::World world;
    engine::World::Scope current(world);
    engine::Resources::SetContentRoot(content);
    StageNames names;
    const common::Result<Korvel::Tumbra::CourseLayout> layout = Korvel::Tumbra::LoadCheckedCourse();
    if (!layout) return layout.Error();
    for (const Korvel::Tumbra::GroundLayout& ground : layout->grounds) {
        std::vector<std::string>& side = names[static_cast<int>(ground.groundType)];
        const std::string file = std::filesystem::path(ground.file).filename().string();
        for (const Korvel::Tumbra::StageLayout& stage : ground.stages)
            side.push_back(file + ":" + std::to_string(stage.line));
    }
    return names;
}

common::Result<RunFigures> PlayRun(const std::filesystem::path& content, uint64_t seed,
                                   const Korvel::Tumbra::BotPersona& persona, double capSeconds,
                                   const StageNames& stages) {
    using namespace Korvel::Tumbra;
    engine::World world;
    engine::World::Scope current(world);
    engine::Resources::SetContentRoot(content);
    PrepareSealedWorld(world, kTickSeconds, kDrawFps);
    engine::Engine& loop = engine::Engine::Instance();
    // Seeded as the game seeds a session, so the run is the one `tumbra --seed` would play first.
    Korvel::Random::Seed(static_cast<uint32_t>(seed));
    RunTape::Current().SetSessionSeed(seed);
    // A new player: the tutorial comes first.
    common::Result<InGameScene> built = BuildSealedRunScene(false);
    if (!built) return built.Error();
    InGameScene scene = std::move(*built);
    auto& bot = engine::GameObject::Create("AutoPlayer").AddComponent<AutoPlayer>();
    bot.persona = persona;
    bot.continuesLeft = persona.continues;
    auto& probe = engine::GameObject::Create("LabProbe").AddComponent<LabProbe>();
    probe.stages = &stages;
    probe.scene = &scene;

    const double mostSeconds = capSeconds + 2 * kMostSecondsAroundTheRun;
    RunFigures& figures = probe.Figures();
    const int lastDeath = persona.continues + 1;
    while (true) {
        loop.Step();
        if (probe.Started() && probe.Seconds() >= capSeconds) {
            figures.capped = true;
            break;
        }
        if (static_cast<int>(figures.deaths.size()) >= lastDeath) break;
        if (engine::Time::unscaledTime() > mostSeconds)
            return common::Fail("the run with seed " + std::to_string(seed) +
                                (probe.Started() ? " never reached game over" : " never began"));
    }
    figures.seed = seed;
    figures.seconds = probe.Seconds();
    figures.jumpTaps = bot.JumpTaps();
    figures.missedTaps = bot.MissedTaps();
    return figures;
}

} // namespace tumbra_lab
