#pragma once
// Listens to Box2D's contact callbacks and turns them into notices for the game. The callbacks only
// record (they may come from inside the world step, where no game code may run); Deliver() hands
// enter, stay and exit to the components after the step, checking every object is still alive.
#include <box2d/b2_world_callbacks.h>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/physics/Collision2D.h"
#include "engine/scene/Object.h"

namespace engine {

class Component;

class ContactTracker : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    // Enter and exit notices in the order Box2D reported them, then stay for every pair that touched
    // before this step and still does. Handlers may destroy or deactivate anything.
    void Deliver(unsigned long long step);
    void Clear();
    // The world is made anew: the pairs touching now carry on. Box2D begins each again in the next
    // step, which is no enter; a pair it does not begin again has ended.
    void CarryOver();
    // The world is made anew and every pair starts over: each touching pair exits at the next
    // delivery, and enters again if Box2D begins it again in that step.
    void EndAll();
    size_t TouchingCount() const { return touching_.size(); }
    void SetCurrentStep(unsigned long long step) { currentStep_ = step; }

private:
    enum class Phase { Enter, Stay, Exit };
    // Points and normal as Box2D reports them: normal from A to B.
    struct Manifold {
        int count = 0;
        std::array<Vec2, 2> points{};
        std::array<float, 2> separations{};
        Vec2 normal;
        Vec2 velocityA, velocityB;
    };
    struct Event {
        bool begin;
        bool trigger;
        Ref<Collider2D> a, b;
        Manifold manifold;
        uint64_t key = 0; // the pair's, taken while both colliders lived
    };
    struct Touching {
        Ref<Collider2D> a, b;
        b2Contact* contact;
        bool trigger;
        unsigned long long beganStep;
        bool carried = false; // from before a rebuild, not yet begun again
    };

    static uint64_t Key(const Collider2D* a, const Collider2D* b);
    static Manifold Read(b2Contact* contact);
    // Whether a component on the collider's object, or on its body's, may take a stay notice.
    static bool HearsStay(const Collider2D& collider, bool trigger);
    void DrainEvents();
    void DeliverPair(Phase phase, bool trigger, const Ref<Collider2D>& a, const Ref<Collider2D>& b,
                     const Manifold& m);
    void DeliverSide(Phase phase, bool trigger, const Ref<Collider2D>& self, const Ref<Collider2D>& other,
                     const Manifold& m, bool selfIsA);
    // Calls the hooks of the target's components while targetLife (a component of the target) and the
    // other collider live.
    static void Notify(GameObject& target, const LifeToken& targetLife, Phase phase, bool trigger,
                       const Ref<Collider2D>& other, Collision2D& collision);

    std::unordered_map<uint64_t, Touching> touching_;
    std::vector<Event> events_;
    std::vector<uint64_t> stayKeys_;
    unsigned long long currentStep_ = 0;
    bool delivering_ = false;
};

} // namespace engine
