// Rendered strings age out of the cache on every backend, not only the drawing ones.
#include "RenderFixture.h"
#include "engine/render/TextCache.h"

using namespace engine;

TEST_F(RenderTest, MeasuredTextsAgeOutWithoutAScreen) {
    auto& texts = RenderSystem::Instance().Texts();
    if (!texts.FontAvailable(false)) GTEST_SKIP() << "no DejaVu Sans on this machine";
    // A wrapped score label measured every frame with a new value, as a headless run does.
    for (int score = 0; score < 300; ++score) {
        texts.Measure("Score\n" + std::to_string(score), 24, false, 200);
        Engine::Instance().Step();
    }
    Engine::Instance().StepFrames(130);
    EXPECT_LE(texts.EntryCount(), 256u);
}
