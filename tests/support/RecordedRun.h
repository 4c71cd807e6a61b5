#pragma once
// A real run to submit: the autoplay bot plays a headless session in a world of its own, as
// `tumbra --headless --autoplay --record` plays one, and the first run it kept is returned.
#include <optional>
#include <string>

#include "bot/AutoPlayer.h"
#include "cloud/GlobalDataManager.h"
#include "cloud/RunSubmission.h"
#include "core/RunTape.h"
#include "engine/audio/AudioOutput.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/StandardModules.h"
#include "engine/world/World.h"
#include "flow/InGameScene.h"
#include "flow/RunKeeper.h"
#include "util/Random.h"

namespace testsupport {

inline std::optional<Korvel::Tumbra::RunRecord> PlayRecordedRun(unsigned seed, double seconds = 40) {
    engine::World world;
    engine::World::Scope current(world);
    engine::InstallStandardModules(world, {1080, 1920});
    engine::Preferences::Instance().OpenInMemory();
    engine::RenderSystem::Instance().UseNull({1080, 1920});
    (void)engine::AudioOutput::Instance().Open(engine::AudioOutputKind::Null);
    engine::Engine& loop = engine::Engine::Instance();
    loop.UseSimulatedClock();
    engine::SceneManager::Instance().CreateScene(Korvel::Tumbra::InGameScene::Name);
    Korvel::Random::Seed(seed);
    Korvel::Tumbra::RunTape::Current().SetSessionSeed(seed);
    engine::GameObject::Create("Data").AddComponent<Korvel::GlobalDataManager>().SetIsShowTutorial(true);
    // A scene that cannot be built plays no run, so no record.
    if (!Korvel::Tumbra::BuildInGameScene()) return std::nullopt;
    engine::GameObject::Create("Bot").AddComponent<Korvel::Tumbra::AutoPlayer>();
    std::optional<Korvel::Tumbra::RunRecord> first;
    auto& keeper = engine::GameObject::Create("Keeper").AddComponent<Korvel::Tumbra::RunKeeper>();
    keeper.onRecord = [&first](const Korvel::Tumbra::RunRecord& r) {
        if (!first) first = r;
    };
    loop.StepSeconds(seconds);
    keeper.FinishSession();
    return first;
}

// The submission a player's game makes of a record line: what the record claims.
inline Korvel::RunSubmission SubmissionOf(const std::string& line, const std::string& id = "-first") {
    Korvel::RunSubmission submission;
    submission.id = id;
    submission.record = line;
    if (auto record = Korvel::Tumbra::RunRecord::Parse(line)) {
        submission.score = record->result.score;
        submission.rounds = record->result.rounds;
        submission.playedAtMs = record->playedAtMs;
    }
    return submission;
}

} // namespace testsupport
