#pragma once
// Tweens of renderers and cameras; each is bound to its component (Tweens::Kill(&component) ends
// them) and dies with it.
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"

namespace engine {

Tween DOFade(Renderer& r, float to, float duration);
Tween DOColor(Renderer& r, Color to, float duration);
Tween DOOrthoSize(Camera& c, float to, float duration);

} // namespace engine
