#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/ui/Canvas.h"

namespace engine {

UiSystem::UiSystem(World& world) : render_(world.Get<RenderSystem>()) {
    overlay_ = render_.AddOverlay(100, [](Painter& p) {
        for (Canvas* c : Canvas::RootCanvases())
            c->Draw(p);
    });
    // After Update and the tweens, before the animators: a click seen this frame acts this frame.
    routeHook_ = world.loop().AddHook(
        FramePhase::Animators, [] { EventSystem::Process(); }, ClickOrder);
}

UiSystem::~UiSystem() {
    render_.RemoveOverlay(overlay_);
}

void UiSystem::Register(Canvas* c) {
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UiSystem::Unregister(Canvas* c) {
    std::erase(canvases_, c);
}

} // namespace engine
