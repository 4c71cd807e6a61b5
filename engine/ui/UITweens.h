#pragma once
// Tweens of UI elements; each is bound to its component (Tweens::Kill(&component) ends them) and
// dies with it. Scale tweens of an element go through its Transform (DOScale).
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Tween DOFade(Graphic& g, float to, float duration);
Tween DOColor(Graphic& g, Color to, float duration);
Tween DOFade(CanvasGroup& g, float to, float duration);
Tween DOFillAmount(Image& image, float to, float duration);
Tween DOSizeDelta(RectTransform& rt, Vec2 to, float duration);
Tween DOAnchorPos(RectTransform& rt, Vec2 to, float duration);
Tween DOAnchorPosX(RectTransform& rt, float to, float duration);
Tween DOAnchorPosY(RectTransform& rt, float to, float duration);

} // namespace engine
