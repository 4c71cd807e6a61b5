/*
 * Keeps a drawn component on its world's render list while it is enabled, and gives the order that
 * list is sorted by, from a depth stored beforehand by PrepareSort.
 */
#include "engine/render/Renderer.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/detail/AnimatedColor.h"
#include "engine/render/detail/TransformAffine.h"
#include "engine/scene/GameObject.h"

namespace engine {

Renderer::~Renderer() {
    // Find gives null when no world or no rendering is left, where Instance would need both.
    if (RenderSystem* render = RenderSystem::Find()) render->Unregister(this);
}

void Renderer::OnEnable() {
    RenderSystem::Instance().Register(this);
}
void Renderer::OnDisable() {
    if (RenderSystem* render = RenderSystem::Find()) render->Unregister(this);
}

Affine2 Renderer::LocalToWorld() const {
    return LocalToWorldAffine(transform());
}

void Renderer::SetAnimatedValue(AnimatedChannel channel, float value) {
    SetAnimatedColorChannel(color_, channel, value);
}

void Renderer::PrepareSort() {
    sortDepth_ = transform().position().z;
}

bool Renderer::DrawsBefore(const Renderer& o) const {
    if (sortingLayer_ != o.sortingLayer_) return sortingLayer_ < o.sortingLayer_;
    if (sortingOrder_ != o.sortingOrder_) return sortingOrder_ < o.sortingOrder_;
    // Depth 5 draws before depth 2, so the nearer one covers it.
    if (sortDepth_ != o.sortDepth_) return sortDepth_ > o.sortDepth_;
    return GetInstanceID() < o.GetInstanceID();
}

} // namespace engine
