#pragma once
// Tweens of a Transform; each is bound to the transform (killed with Tweens::Kill(&transform)) and
// dies with its object.
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"

namespace engine {

Tween DOMove(Transform& t, Vec3 to, float duration);
Tween DOMoveX(Transform& t, float to, float duration);
Tween DOMoveY(Transform& t, float to, float duration);
Tween DOLocalMove(Transform& t, Vec3 to, float duration);
Tween DOLocalMoveX(Transform& t, float to, float duration);
Tween DOLocalMoveY(Transform& t, float to, float duration);
Tween DORotate(Transform& t, Vec3 euler, float duration);
Tween DOLocalRotate(Transform& t, Vec3 euler, float duration);
Tween DOScale(Transform& t, Vec3 to, float duration);
Tween DOScale(Transform& t, float to, float duration);

} // namespace engine
