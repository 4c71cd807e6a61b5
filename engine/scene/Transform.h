#pragma once
// Position, rotation (Euler degrees) and scale of an object, relative to its parent. The world pose
// is 2D: rotation about z, non-uniform scale, z carried along for draw depth.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

class GameObject;
struct LifeToken;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }
    // Its object's life, so that a Ref<Transform> reads empty once the object is destroyed.
    const std::shared_ptr<LifeToken>& Life() const;

    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    Vec3 localEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vec3 e);
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);

    Vec3 position() const;
    void SetPosition(Vec3 p);
    // World rotation about z, in degrees.
    float rotationZ() const;
    Vec3 eulerAngles() const;
    void SetEulerAngles(Vec3 e);
    Vec3 lossyScale() const;

    // Directions of the local axes in the world.
    Vec2 right() const;
    Vec2 up() const;

    Vec2 TransformPoint(Vec2 local) const;
    Vec2 InverseTransformPoint(Vec2 world) const;

    Transform* parent() const { return parent_; }
    // Keeps the world pose when worldPositionStays, the local values otherwise.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform* other) const;

    // Changes on every change to this transform or any ancestor's, and never returns to an earlier
    // value (reparenting included); physics reads it to notice moves.
    unsigned long long Version() const {
        unsigned long long v = 0;
        for (const Transform* t = this; t; t = t->parent_)
            v = v < t->version_ ? t->version_ : v;
        return v;
    }

private:
    friend class GameObject;
    friend class SceneManager;
    void Touch();
    void DetachFromParent();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    Vec3 localEuler_{};
    Vec3 localScale_{1, 1, 1};
    unsigned long long version_ = 0;
};

} // namespace engine
