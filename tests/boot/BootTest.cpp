// The boot scene's components and the scene-load service, on empty registered scenes.
#include <map>

#include "boot/ApplicationStarter.h"
#include "boot/GlobalFlowManager.h"
#include "boot/KeyScene.h"
#include "boot/PersistentMarker.h"
#include "boot/SplashPanel.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "tests/support/FullWorldFixture.h"

using namespace Korvel;

class BootTest : public FullWorldTest {
protected:
    // Three empty scenes in build order; counts how often each is built.
    void RegisterScenes() {
        auto& scenes = engine::SceneManager::Instance();
        // The callback copies the name pointer, as the loop variable changes, and counts into the
        // fixture, which must therefore outlive any load.
        for (const char* name : {Key::Scene::Load, Key::Scene::Login, Key::Scene::InGame})
            scenes.RegisterScene(name, [this, name](engine::Scene&) { ++built[name]; });
    }
    std::string Active() const {
        engine::Scene* scene = engine::SceneManager::Instance().ActiveScene();
        return scene ? scene->name() : "";
    }
    // Reading a scene that was never built inserts a 0, so tests can compare counts without
    // looking the key up first.
    std::map<std::string, int> built;
};

TEST_F(BootTest, TheStarterMovesOnToTheLoginSceneOnlyWhenToldTo) {
    RegisterScenes();
    // The flag is cleared before the first frame runs, so the starter never sees its default,
    // which the second starter below relies on.
    engine::GameObject::Create("Starter").AddComponent<ApplicationStarter>().isGoOnStart = false;
    eng().StepFrames(30);
    EXPECT_EQ(built[Key::Scene::Login], 0);

    engine::GameObject::Create("Starter").AddComponent<ApplicationStarter>();
    eng().StepFrames(3);
    EXPECT_EQ(built[Key::Scene::Login], 1);
    EXPECT_EQ(Active(), Key::Scene::Login);
}

TEST_F(BootTest, OneLoadAtATimeAndMarkedObjectsSurviveIt) {
    RegisterScenes();
    auto& go = engine::GameObject::Create("GlobalFlowManager");
    go.AddComponent<PersistentMarker>();
    auto& flow = go.AddComponent<GlobalFlowManager>();
    engine::GameObject& local = engine::GameObject::Create("Local");
    // The reference turns false once its object is destroyed, which makes it usable after the
    // load, when local no longer is.
    engine::Ref<engine::GameObject> localRef(&local);
    eng().Step();

    flow.LoadScene(SceneType::Login);
    flow.LoadScene(SceneType::InGame); // ignored: a load is in progress
    // LoadScene only begins the load: the flag is already set before a frame has run, and the
    // frames below finish it.
    EXPECT_TRUE(flow.IsLoadingScene());
    eng().StepFrames(5);
    EXPECT_EQ(built[Key::Scene::Login], 1);
    EXPECT_EQ(built[Key::Scene::InGame], 0);
    EXPECT_FALSE(flow.IsLoadingScene());
    EXPECT_FALSE(localRef) << "an unmarked object goes with its scene";

    // A type without a scene must leave the flag clear, or the InGame load that follows would be
    // ignored as a second one.
    flow.LoadScene(SceneType::Lobby); // no scene
    EXPECT_FALSE(flow.IsLoadingScene());
    flow.LoadScene(SceneType::InGame);
    eng().StepFrames(5);
    EXPECT_EQ(built[Key::Scene::InGame], 1);
    EXPECT_EQ(Active(), Key::Scene::InGame);
    // Comparing addresses shows that the same object survived both loads, not that a new one took
    // its place.
    EXPECT_EQ(engine::SceneManager::Instance().FindObjectOfType<GlobalFlowManager>(), &flow);
}

TEST_F(BootTest, SceneNamesFollowTheSceneTypes) {
    EXPECT_EQ(GlobalFlowManager::GetSceneName(SceneType::Load), "01.Load");
    EXPECT_EQ(GlobalFlowManager::GetSceneName(SceneType::Login), "02.Login");
    EXPECT_EQ(GlobalFlowManager::GetSceneName(SceneType::InGame), "03.InGame");
    EXPECT_EQ(GlobalFlowManager::GetSceneName(SceneType::Lobby), std::nullopt);
}

TEST_F(BootTest, TheSplashFadesToBlackThenLoadsTheSecondSceneOfTheBuildOrder) {
    RegisterScenes();
    auto& go = engine::GameObject::Create("Splash");
    auto& image = go.AddComponent<engine::Image>();
    image.SetOpacity(0);
    go.AddComponent<SplashPanel>().blackImage = &image;
    // No load yet at 2.4 seconds. At 2.6 the image, which started fully transparent, is more than
    // half opaque, and by 2.9 the Login scene, second in the build order, has been built once.
    eng().StepSeconds(2.4);
    EXPECT_EQ(built[Key::Scene::Login], 0);
    eng().StepSeconds(0.2);
    EXPECT_GT(image.opacity(), 0.5f);
    eng().StepSeconds(0.3);
    EXPECT_EQ(built[Key::Scene::Login], 1);
}
