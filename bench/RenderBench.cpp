// One frame of the software renderer at the window's size and at twice it: a busy world of shapes under a
// screen of texts, what the headless screenshots cost per frame.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchWorld.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/UIBuilder.h"

namespace {

// 500 shapes (rectangles, rounded rectangles, circles; a fifth see-through) and 40 texts.
void BM_RenderOffscreen(benchmark::State& state) {
    using namespace engine;
    BenchWorld world;
    auto& eng = Engine::Instance();
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    if (auto opened = RenderSystem::Instance().UseOffscreen(width, height); !opened) {
        state.SkipWithError(opened.Error().message.c_str());
        return;
    }
    Random::InitState(7);
    auto& camGo = GameObject::Create("Camera");
    camGo.AddComponent<Camera>().SetOrthographicSize(9.6f);
    for (int i = 0; i < 500; ++i) {
        auto& go = GameObject::Create("Shape");
        go.transform().SetPosition({Random::Range(-5.0f, 5.0f), Random::Range(-9.0f, 9.0f), 0});
        go.transform().SetLocalEulerAngles({0, 0, i % 7 == 0 ? Random::Range(0.0f, 90.0f) : 0.0f});
        auto& s = go.AddComponent<ShapeRenderer>();
        s.shape = static_cast<ShapeKind>(i % 3);
        float size = Random::Range(0.3f, 1.2f);
        s.size = {size, size * Random::Range(0.5f, 1.5f)};
        s.cornerRadius = 0.15f;
        s.SetColor({Random::Value(), Random::Value(), Random::Value(), i % 5 == 0 ? 0.6f : 1.0f});
        s.SetSortingOrder(i % 4);
    }
    Canvas& canvas = Korvel::Tumbra::UIBuilder::CreateCanvas("Canvas");
    for (int i = 0; i < 40; ++i) {
        auto& rt = Korvel::Tumbra::UIBuilder::CreateRect("Text", canvas.transform(), {0.5f, 0}, {900, 60},
                                                         {0, 40.0f + 46.0f * static_cast<float>(i)});
        Korvel::Tumbra::UIBuilder::AddText(rt, "Score " + std::to_string(i * 37), i % 2 ? "body" : "caption",
                                           "ink");
    }
    eng.Step(); // the texts' first drawing makes their textures
    for (auto _ : state)
        eng.Step();
}
BENCHMARK(BM_RenderOffscreen)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
