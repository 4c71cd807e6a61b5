#pragma once
// Behaviour attached to a GameObject. The engine calls the hooks in this order: Awake (at the first
// activation), OnEnable, Start (before the first frame step), then each frame FixedUpdate (per physics
// step), Update and LateUpdate; OnDisable when disabled or deactivated; OnDestroy at destruction.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/CloneMap.h"
#include "engine/scene/Object.h"
#include "engine/task/Cancellation.h"

namespace engine {

class GameObject;
class Transform;
class Collider2D;
struct Collision2D;
template <class T> class Task;
class CancellationToken;

// The hooks called every frame, each walked in its own list.
enum class ComponentHook : unsigned char { FixedUpdate, Update, LateUpdate };
inline constexpr int kComponentHookCount = 3;

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;
    // Whether a search of the loaded scenes (FindObjectOfType) finds it: not waiting to be destroyed,
    // and on an active object unless inactive ones are asked for too. A kept reference that still
    // reads this way answers as the search would.
    bool IsFindable(bool includeInactive = false) const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Starts a routine bound to this component: it stops (its waits end in OperationCanceled, which the
    // routine's runner swallows) when the object is deactivated or destroyed, or this component is
    // destroyed. The factory is invoked inside the routine's context, so every wait it reaches belongs to
    // the routine.
    void StartRoutine(const std::function<Task<void>()>& factory);
    // Stops every routine started on this component's object.
    void StopAllRoutines();
    // Cancelled when the object is deactivated or destroyed, or this component is destroyed.
    CancellationToken GetCancellationTokenOnDestroy() const;

    // Copy for Instantiate; components that can be copied declare TUMBRA_COMPONENT(ClassName).
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    // After a copy, references pointing inside the copied hierarchy are moved to the copies.
    virtual void RemapReferences(const CloneMap&) {}
    virtual const char* TypeName() const { return "Component"; }

    // Hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // A frame hook left as it is here marks itself unused, and the frame walk skips it from then on.
    virtual void Update() { unusedHooks_ |= HookBit(ComponentHook::Update); }
    virtual void FixedUpdate() { unusedHooks_ |= HookBit(ComponentHook::FixedUpdate); }
    virtual void LateUpdate() { unusedHooks_ |= HookBit(ComponentHook::LateUpdate); }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Contact and trigger notices (delivered by the physics world after its step).
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    // Stay notices come every step for every touching pair: a stay hook left as it is here marks
    // itself unused, and the physics world stops reading contacts for it.
    virtual void OnCollisionStay2D(const Collision2D&) { unusedHooks_ |= kCollisionStayBit; }
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D&) {}
    virtual void OnTriggerStay2D(Collider2D&) { unusedHooks_ |= kTriggerStayBit; }
    virtual void OnTriggerExit2D(Collider2D&) {}
    // False once the stay hook of that kind (trigger or collision) has shown itself unused.
    bool HandlesStay(bool trigger) const {
        return !(unusedHooks_ & (trigger ? kTriggerStayBit : kCollisionStayBit));
    }

protected:
    Component() = default;
    // Copies settings only; the copy belongs to no object until attached.
    Component(const Component& o) : Object(), enabled_(o.enabled_), unusedHooks_(o.unusedHooks_) {}

private:
    friend class GameObject;
    friend class SceneManager;
    // The stop of this component's routines, linked to its object's (made again once that one is spent).
    const std::shared_ptr<CancellationState>& RoutineState() const;
    static constexpr unsigned char HookBit(ComponentHook h) {
        return static_cast<unsigned char>(1u << static_cast<int>(h));
    }
    static constexpr unsigned char kCollisionStayBit = 1u << kComponentHookCount;
    static constexpr unsigned char kTriggerStayBit = 1u << (kComponentHookCount + 1);
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false; // OnEnable ran and OnDisable has not
    bool destroyPending_ = false;
    size_t componentSlot_ = 0;                  // place in the scene manager's list
    size_t startSlot_ = 0;                      // place among the components waiting for Start
    unsigned char unusedHooks_ = 0;             // hooks whose empty version ran (HookBit, stay bits)
    size_t hookSlot_[kComponentHookCount] = {}; // place in each frame hook's list
    mutable std::shared_ptr<CancellationState> routines_; // cancelled when this component is destroyed
};

} // namespace engine

// Declares the copy and the type name of a component class.
#define TUMBRA_COMPONENT(ClassName)                                                                          \
public:                                                                                                      \
    std::unique_ptr<::engine::Component> Clone() const override {                                            \
        return std::make_unique<ClassName>(*this);                                                           \
    }                                                                                                        \
    const char* TypeName() const override {                                                                  \
        return #ClassName;                                                                                   \
    }                                                                                                        \
                                                                                                             \
private:
