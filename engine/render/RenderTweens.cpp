/*
 * Builds tweens that read and write a component through lambdas holding it by reference, which is
 * why SetTarget must bind the tween to that component's lifetime.
 */
#include "engine/render/RenderTweens.h"

namespace engine {

Tween DOFade(Renderer& r, float to, float d) {
    Tween t = Tweens::To([&r] { return r.opacity(); }, [&r](float v) { r.SetOpacity(v); }, to, d);
    t.SetTarget(r);
    return t;
}

Tween DOColor(Renderer& r, Color to, float d) {
    // Animates alpha too, so it competes with a DOFade running on the same renderer.
    Tween t = Tweens::To([&r] { return r.color(); }, [&r](Color v) { r.SetColor(v); }, to, d);
    t.SetTarget(r);
    return t;
}

Tween DOOrthoSize(Camera& c, float to, float d) {
    Tween t =
        Tweens::To([&c] { return c.orthographicSize(); }, [&c](float v) { c.SetOrthographicSize(v); }, to, d);
    t.SetTarget(c);
    return t;
}

} // namespace engine
