/*
 * Maps three points and subtracts the origin's image, so the axes carry no translation: (7, 5) -
 * (5, 5) = (2, 0).
 */
#include "engine/render/detail/TransformAffine.h"

#include "engine/scene/Transform.h"

namespace engine {

Affine2 LocalToWorldAffine(const Transform& t) {
    Vec2 o = t.TransformPoint({0, 0});
    Vec2 x = t.TransformPoint({1, 0}) - o;
    Vec2 y = t.TransformPoint({0, 1}) - o;
    return {x.x, x.y, y.x, y.y, o.x, o.y};
}

} // namespace engine
