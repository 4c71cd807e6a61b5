#pragma once
// A world's user interface: its canvases and the routing of the pointer to their elements. A world
// module, installed after the rendering it draws through: canvases draw as an overlay of the render
// pass, and the pointer is routed once a frame after Update and the tweens.
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class Canvas;

class UiSystem : public WorldModule {
public:
    // Where in the animators' phase of a frame the clicks are routed: after Update and the tweens,
    // so a click seen this frame acts this frame. Whatever acts as a click does (keys, a bot, a
    // replay) acts at this order too.
    static constexpr int ClickOrder = -1000;
    // The current world's user interface.
    static UiSystem& Instance() { return World::Current().Get<UiSystem>(); }
    static UiSystem* Find() {
        World* w = World::TryCurrent();
        return w ? w->Find<UiSystem>() : nullptr;
    }
    ~UiSystem() override;

    // Enabled canvases register; nested ones too (RootCanvases picks the roots).
    void Register(Canvas* c);
    void Unregister(Canvas* c);
    const std::vector<Canvas*>& Canvases() const { return canvases_; }
    PointerRouting& Routing() { return routing_; }

private:
    friend class World;
    explicit UiSystem(World& world);

    RenderSystem& render_;
    std::vector<Canvas*> canvases_;
    PointerRouting routing_;
    int overlay_ = 0;
    FrameHook routeHook_;
};

} // namespace engine
