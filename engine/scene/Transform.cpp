/*
 * Keeps the parent and child links of a hierarchy and converts between local and world placement.
 * World values are worked out on each call by walking parent_ up to the root, so moving a parent
 * carries its children without updating them. World setters convert into the parent's space and
 * store only local values. Reparenting changes both sides of the link, then has the scene manager
 * update root lists and active state.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"

namespace engine {

namespace {
Vec2 Rotate(Vec2 v, float degrees) {
    float r = degrees * Mathf::Deg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
} // namespace

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Touch();
}
void Transform::SetLocalEulerAngles(Vec3 e) {
    localEuler_ = e;
    Touch();
}
void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    Touch();
}

// Each step applies the parent's scale, then its z rotation, then its offset; z is only added up,
// neither scaled nor turned. A local (1, 0) under a parent at (5, 0), scaled by 2 and turned 90
// degrees, becomes (2, 0), (0, 2), then (5, 2).
Vec3 Transform::position() const {
    Vec3 p = localPosition_;
    for (const Transform* t = parent_; t; t = t->parent_) {
        Vec2 xy = Rotate({p.x * t->localScale_.x, p.y * t->localScale_.y}, t->localEuler_.z);
        p = {xy.x + t->localPosition_.x, xy.y + t->localPosition_.y, p.z + t->localPosition_.z};
    }
    return p;
}

void Transform::SetPosition(Vec3 p) {
    if (parent_) {
        Vec2 local = parent_->InverseTransformPoint({p.x, p.y});
        localPosition_ = {local.x, local.y, p.z - parent_->position().z};
    } else {
        localPosition_ = p;
    }
    Touch();
}

float Transform::rotationZ() const {
    float z = 0;
    for (const Transform* t = this; t; t = t->parent_)
        z += t->localEuler_.z;
    return z;
}

Vec3 Transform::eulerAngles() const {
    Vec3 e = localEuler_;
    for (const Transform* t = parent_; t; t = t->parent_)
        e += t->localEuler_;
    return e;
}

void Transform::SetEulerAngles(Vec3 e) {
    Vec3 parentEuler = parent_ ? parent_->eulerAngles() : Vec3{};
    localEuler_ = e - parentEuler;
    Touch();
}

// Multiplies axis by axis and ignores rotation, so it is only approximate where a turned child
// hangs under an unevenly scaled parent.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_)
        s = {s.x * t->localScale_.x, s.y * t->localScale_.y, s.z * t->localScale_.z};
    return s;
}

Vec2 Transform::right() const {
    return Rotate({1, 0}, rotationZ());
}
Vec2 Transform::up() const {
    return Rotate({0, 1}, rotationZ());
}

Vec2 Transform::TransformPoint(Vec2 local) const {
    Vec2 p = local;
    for (const Transform* t = this; t; t = t->parent_) {
        p = Rotate({p.x * t->localScale_.x, p.y * t->localScale_.y}, t->localEuler_.z);
        p = p + Vec2{t->localPosition_.x, t->localPosition_.y};
    }
    return p;
}

// The recursion undoes the root first, then each level down to this one, reversing
// TransformPoint's steps: offset, rotation, scale. An axis scaled to almost zero cannot be undone
// and gives 0.
Vec2 Transform::InverseTransformPoint(Vec2 world) const {
    Vec2 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    p = p - Vec2{localPosition_.x, localPosition_.y};
    p = Rotate(p, -localEuler_.z);
    auto safeDiv = [](float v, float s) { return std::fabs(s) > 1e-9f ? v / s : 0.0f; };
    return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y)};
}

const std::shared_ptr<LifeToken>& Transform::Life() const {
    return owner_->Life();
}

// Drops the link on both sides but leaves the stamp, scene and active state to the caller.
void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // A transform can never become its own ancestor.
    for (Transform* t = newParent; t; t = t->parent_)
        if (t == this) return;
    bool wasActive = owner_->activeInHierarchy();
    Scene* previousScene = owner_->scene();
    // World values must be read while the old parent_ is still in place, since they walk that
    // chain.
    Vec3 worldPos = position();
    Vec3 worldEuler = eulerAngles();
    Vec3 worldScale = lossyScale();
    DetachFromParent();
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(this);
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetEulerAngles(worldEuler);
        // Under a parent with a world scale of 2, a world scale of 3 is kept as a local 1.5.
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::One();
        auto safeDiv = [](float v, float s) { return std::fabs(s) > 1e-9f ? v / s : 0.0f; };
        localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    }
    Touch();
    // Comes last because it may run enable and disable hooks: they see the finished placement and
    // may destroy this object, so nothing is read after it.
    SceneManager::Instance().OnParentChanged({}, *owner_, wasActive, previousScene);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return SceneManager::Instance().RootSiblingIndex({}, *owner_);
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) {
        SceneManager::Instance().SetRootSiblingIndex({}, *owner_, index);
        return;
    }
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // The index counts places after the removal: in A, B, C, moving A to 1 gives B, A, C.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

// Takes one path part per level, the first child with that name winning; a later sibling of the
// same name is not tried when the rest of the path fails.
Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur);
}

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

// Every change takes a stamp of its world higher than all before it, so the newest stamp along a chain
// names the chain's last change, whichever transform it touched.

void Transform::Touch() {
    version_ = World::Current().NextTransformStamp();
}

} // namespace engine
