/*
 * Waits, fades a black image in and then loads the next scene of the build order, all in one
 * routine begun by Start.
 */
#include "boot/SplashPanel.h"

#include "engine/scene/CloneMap.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/UITweens.h"

namespace Korvel {

void SplashPanel::Start() {
    StartRoutine([this] { return Show(); });
}

void SplashPanel::RemapReferences(const engine::CloneMap& map) {
    map.Apply(blackImage);
}

engine::Task<void> SplashPanel::Show() {
    {
        auto wait = engine::WaitSeconds(ShowSeconds);
        co_await wait;
    }
    // The fade is not awaited; the wait below lasts as long, with or without an image.
    if (engine::Image* black = blackImage.Get()) engine::DOFade(*black, 1.0f, FadeSeconds);
    {
        auto wait = engine::WaitSeconds(FadeSeconds);
        co_await wait;
    }
    auto& scenes = engine::SceneManager::Instance();
    scenes.LoadSceneAsync(scenes.SceneNameAt(NextSceneBuildIndex));
}

} // namespace Korvel
