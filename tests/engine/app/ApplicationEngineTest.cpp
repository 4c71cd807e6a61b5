/*
 * Checks that the static Application calls for frame rate and quitting act on the Engine
 * singleton, by reading each result back from the loop itself.
 */
#include "engine/app/Application.h"
#include "engine/scene/Engine.h"
#include "engine/world/World.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ApplicationEngine, QuitAndFrameRateGoThroughTheFrameLoop) {
    World world;
    Engine& loop = Engine::Instance();
    const int before = loop.TargetFrameRate();
    Application::SetTargetFrameRate(30);
    EXPECT_EQ(loop.TargetFrameRate(), 30);
    EXPECT_EQ(Application::TargetFrameRate(), 30);
    Application::SetTargetFrameRate(before);

    Application::Quit();
    EXPECT_TRUE(loop.IsQuitRequested());
}

} // namespace
} // namespace engine
