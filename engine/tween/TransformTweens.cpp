/*
 * Builds tweens of position, rotation and scale by giving Tweens::To a getter and a setter for the
 * transform. The getter is first read when the tween begins, after its delay, so the motion starts
 * from wherever the transform is by then. On does the binding that the public functions share, and
 * Coordinate narrows it to one axis.
 */
#include "engine/tween/TransformTweens.h"

#include "engine/scene/GameObject.h"

namespace engine {

namespace {
// The tween reaches its transform through a Ref: a getter or setter called after the object is gone
// (a sequence that still holds the tween) finds it empty rather than freed.
template <class V, class Get, class Set> Tween On(Transform& tr, Get get, Set set, V to, float d) {
    Ref<Transform> ref(&tr);
    Tween t = Tweens::To(std::function<V()>([ref, get] {
                             Transform* x = ref.Get();
                             return x ? get(*x) : V{};
                         }),
                         std::function<void(V)>([ref, set](V v) {
                             if (Transform* x = ref.Get()) set(*x, v);
                         }),
                         to, d);
    // The address serves as the key that Tweens::Kill compares, while the life token is what
    // TargetDead checks, so GoTo kills the tween once the object is gone.
    t.SetTarget(&tr, tr.Life());
    return t;
}

// One coordinate of a position, the others kept.
template <class Read, class Write>
Tween Coordinate(Transform& tr, Read read, Write write, float Vec3::*axis, float to, float d) {
    return On(
        tr, [read, axis](Transform& x) { return read(x).*axis; },
        [read, write, axis](Transform& x, float v) {
            // The whole position is read again on each step, so DOMoveX and DOMoveY can run
            // together: each writes back the value the other has just set.
            Vec3 p = read(x);
            p.*axis = v;
            write(x, p);
        },
        to, d);
}

Vec3 World(Transform& x) {
    return x.position();
}
void SetWorld(Transform& x, Vec3 p) {
    x.SetPosition(p);
}
Vec3 Local(Transform& x) {
    return x.localPosition();
}
void SetLocal(Transform& x, Vec3 p) {
    x.SetLocalPosition(p);
}
} // namespace

Tween DOMove(Transform& t, Vec3 to, float d) {
    return On(t, World, SetWorld, to, d);
}
Tween DOMoveX(Transform& t, float to, float d) {
    return Coordinate(t, World, SetWorld, &Vec3::x, to, d);
}
Tween DOMoveY(Transform& t, float to, float d) {
    return Coordinate(t, World, SetWorld, &Vec3::y, to, d);
}
Tween DOLocalMove(Transform& t, Vec3 to, float d) {
    return On(t, Local, SetLocal, to, d);
}
Tween DOLocalMoveX(Transform& t, float to, float d) {
    return Coordinate(t, Local, SetLocal, &Vec3::x, to, d);
}
Tween DOLocalMoveY(Transform& t, float to, float d) {
    return Coordinate(t, Local, SetLocal, &Vec3::y, to, d);
}
// The angles are interpolated as plain numbers, not along the shortest arc: from 350 to 10 the
// halfway value is 180.
Tween DORotate(Transform& t, Vec3 e, float d) {
    return On(
        t, [](Transform& x) { return x.eulerAngles(); }, [](Transform& x, Vec3 v) { x.SetEulerAngles(v); }, e,
        d);
}
Tween DOLocalRotate(Transform& t, Vec3 e, float d) {
    return On(
        t, [](Transform& x) { return x.localEulerAngles(); },
        [](Transform& x, Vec3 v) { x.SetLocalEulerAngles(v); }, e, d);
}
Tween DOScale(Transform& t, Vec3 to, float d) {
    return On(
        t, [](Transform& x) { return x.localScale(); }, [](Transform& x, Vec3 v) { x.SetLocalScale(v); }, to,
        d);
}
Tween DOScale(Transform& t, float to, float d) {
    return DOScale(t, Vec3{to, to, to}, d);
}

} // namespace engine
