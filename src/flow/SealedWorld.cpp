#include "flow/SealedWorld.h"

#include <string>

#include "cloud/GlobalDataManager.h"
#include "engine/audio/AudioOutput.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/StandardModules.h"
#include "flow/InGameScene.h"

namespace Korvel::Tumbra {

void PrepareSealedWorld(engine::World& world, double tickSeconds, double drawFps) {
    constexpr engine::Vec2 designSize{1080, 1920};
    engine::InstallStandardModules(world, designSize);
    engine::Preferences::Instance().OpenInMemory();
    engine::RenderSystem::Instance().UseNull(designSize);
    (void)engine::AudioOutput::Instance().Open(engine::AudioOutputKind::Null);
    engine::Engine& loop = engine::Engine::Instance();
    loop.UseSimulatedClock();
    loop.SetTickSeconds(tickSeconds);
    // Drawing rate becomes a frame length: 60 gives about 0.0167 seconds. The rate must not be
    // zero.
    loop.SetSimulatedFrameTime(1.0 / drawFps);
    engine::SceneManager::Instance().CreateScene(InGameScene::Name);
}

common::Result<InGameScene> BuildSealedRunScene(bool tutorialShown) {
    // The data object exists and holds the tutorial flag before the scene is built.
    engine::GameObject::Create("Data").AddComponent<GlobalDataManager>().SetIsShowTutorial(tutorialShown);
    common::Result<InGameScene> scene = BuildInGameScene();
    if (!scene) return common::Fail("the game scene cannot be built: " + scene.Error().message);
    return scene;
}

} // namespace Korvel::Tumbra
