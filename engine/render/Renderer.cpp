#include "engine/render/Renderer.h"

#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"

namespace engine {

Renderer::~Renderer() {
    if (RenderSystem::Alive()) RenderSystem::Instance().Unregister(this);
}

void Renderer::OnEnable() {
    RenderSystem::Instance().Register(this);
}
void Renderer::OnDisable() {
    if (RenderSystem::Alive()) RenderSystem::Instance().Unregister(this);
}

Affine2 Renderer::LocalToWorld() const {
    const Transform& t = transform();
    Vec2 o = t.TransformPoint({0, 0});
    Vec2 x = t.TransformPoint({1, 0}) - o;
    Vec2 y = t.TransformPoint({0, 1}) - o;
    return {x.x, x.y, y.x, y.y, o.x, o.y};
}

void Renderer::SetAnimatedValue(AnimatedChannel channel, float value) {
    switch (channel) {
    case AnimatedChannel::ColorR:
        color_.r = value;
        break;
    case AnimatedChannel::ColorG:
        color_.g = value;
        break;
    case AnimatedChannel::ColorB:
        color_.b = value;
        break;
    case AnimatedChannel::Alpha:
        color_.a = value;
        break;
    }
}

void Renderer::PrepareSort() {
    sortDepth_ = transform().position().z;
}

bool Renderer::DrawsBefore(const Renderer& o) const {
    if (sortingLayer_ != o.sortingLayer_) return sortingLayer_ < o.sortingLayer_;
    if (sortingOrder_ != o.sortingOrder_) return sortingOrder_ < o.sortingOrder_;
    if (sortDepth_ != o.sortDepth_) return sortDepth_ > o.sortDepth_;
    return GetInstanceID() < o.GetInstanceID();
}

} // namespace engine
