#include "engine/tween/TransformTweens.h"

#include "engine/scene/GameObject.h"

namespace engine {

namespace {
Tween Bind(Tween t, Transform& tr) {
    t.SetTarget(&tr, tr.gameObject().Life());
    return t;
}
} // namespace

Tween DOMove(Transform& t, Vec3 to, float d) {
    return Bind(Tweens::To([&t] { return t.position(); }, [&t](Vec3 v) { t.SetPosition(v); }, to, d), t);
}
Tween DOMoveX(Transform& t, float to, float d) {
    return Bind(Tweens::To([&t] { return t.position().x; },
                           [&t](float v) {
                               Vec3 p = t.position();
                               t.SetPosition({v, p.y, p.z});
                           },
                           to, d),
                t);
}
Tween DOMoveY(Transform& t, float to, float d) {
    return Bind(Tweens::To([&t] { return t.position().y; },
                           [&t](float v) {
                               Vec3 p = t.position();
                               t.SetPosition({p.x, v, p.z});
                           },
                           to, d),
                t);
}
Tween DOLocalMove(Transform& t, Vec3 to, float d) {
    return Bind(Tweens::To([&t] { return t.localPosition(); }, [&t](Vec3 v) { t.SetLocalPosition(v); }, to, d), t);
}
Tween DOLocalMoveX(Transform& t, float to, float d) {
    return Bind(Tweens::To([&t] { return t.localPosition().x; },
                           [&t](float v) {
                               Vec3 p = t.localPosition();
                               t.SetLocalPosition({v, p.y, p.z});
                           },
                           to, d),
                t);
}
Tween DOLocalMoveY(Transform& t, float to, float d) {
    return Bind(Tweens::To([&t] { return t.localPosition().y; },
                           [&t](float v) {
                               Vec3 p = t.localPosition();
                               t.SetLocalPosition({p.x, v, p.z});
                           },
                           to, d),
                t);
}
Tween DORotate(Transform& t, Vec3 e, float d) {
    return Bind(Tweens::To([&t] { return t.eulerAngles(); }, [&t](Vec3 v) { t.SetEulerAngles(v); }, e, d), t);
}
Tween DOLocalRotate(Transform& t, Vec3 e, float d) {
    return Bind(Tweens::To([&t] { return t.localEulerAngles(); }, [&t](Vec3 v) { t.SetLocalEulerAngles(v); }, e, d),
                t);
}
Tween DOScale(Transform& t, Vec3 to, float d) {
    return Bind(Tweens::To([&t] { return t.localScale(); }, [&t](Vec3 v) { t.SetLocalScale(v); }, to, d), t);
}
Tween DOScale(Transform& t, float to, float d) { return DOScale(t, Vec3{to, to, to}, d); }

} // namespace engine
