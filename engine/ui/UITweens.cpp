/*
 * Builds tweens that read a UI property through one lambda and write it through another until it
 * reaches the end value. The lambdas hold the component by reference, so each tween is bound to
 * that component and must not run after it is gone.
 */
#include "engine/ui/UITweens.h"

namespace engine {

namespace {
// Sets the target on the tween and hands it back, so each function below can build and bind in one
// expression.
template <class C> Tween Bind(Tween t, C& c) {
    t.SetTarget(c);
    return t;
}
} // namespace

Tween DOFade(Graphic& g, float to, float d) {
    return Bind(Tweens::To([&g] { return g.opacity(); }, [&g](float v) { g.SetOpacity(v); }, to, d), g);
}
Tween DOColor(Graphic& g, Color to, float d) {
    return Bind(Tweens::To([&g] { return g.color(); }, [&g](Color v) { g.SetColor(v); }, to, d), g);
}
Tween DOFade(CanvasGroup& g, float to, float d) {
    return Bind(Tweens::To([&g] { return g.alpha; }, [&g](float v) { g.alpha = v; }, to, d), g);
}
Tween DOFillAmount(Image& i, float to, float d) {
    return Bind(Tweens::To([&i] { return i.fillAmount; }, [&i](float v) { i.fillAmount = v; }, to, d), i);
}
Tween DOSizeDelta(RectTransform& rt, Vec2 to, float d) {
    return Bind(Tweens::To([&rt] { return rt.sizeDelta; }, [&rt](Vec2 v) { rt.sizeDelta = v; }, to, d), rt);
}
Tween DOAnchorPos(RectTransform& rt, Vec2 to, float d) {
    return Bind(
        Tweens::To([&rt] { return rt.anchoredPosition; }, [&rt](Vec2 v) { rt.anchoredPosition = v; }, to, d),
        rt);
}
Tween DOAnchorPosX(RectTransform& rt, float to, float d) {
    // Reads and writes x alone, so a tween of y can run on the same element at the same time;
    // DOAnchorPos writes both.
    return Bind(Tweens::To([&rt] { return rt.anchoredPosition.x; },
                           [&rt](float v) { rt.anchoredPosition.x = v; }, to, d),
                rt);
}
Tween DOAnchorPosY(RectTransform& rt, float to, float d) {
    return Bind(Tweens::To([&rt] { return rt.anchoredPosition.y; },
                           [&rt](float v) { rt.anchoredPosition.y = v; }, to, d),
                rt);
}

} // namespace engine
