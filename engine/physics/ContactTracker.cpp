#include "engine/physics/ContactTracker.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
// Handlers that keep making and ending contacts must not hold the frame forever.
constexpr size_t kMaxEventsPerDelivery = 100000;

Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}
Vec2 ToVec(const b2Vec2& v) {
    return {v.x, v.y};
}
} // namespace

uint64_t ContactTracker::Key(const Collider2D* a, const Collider2D* b) {
    auto ia = static_cast<uint32_t>(a->GetInstanceID());
    auto ib = static_cast<uint32_t>(b->GetInstanceID());
    if (ia > ib) std::swap(ia, ib);
    return (static_cast<uint64_t>(ia) << 32) | ib;
}

ContactTracker::Manifold ContactTracker::Read(b2Contact* contact) {
    Manifold m;
    m.velocityA = ToVec(contact->GetFixtureA()->GetBody()->GetLinearVelocity());
    m.velocityB = ToVec(contact->GetFixtureB()->GetBody()->GetLinearVelocity());
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) return m;
    int count = contact->GetManifold()->pointCount;
    if (count <= 0) return m;
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    m.count = std::min(count, 2);
    m.normal = ToVec(wm.normal);
    for (int i = 0; i < m.count; ++i) {
        m.points[static_cast<size_t>(i)] = ToVec(wm.points[i]);
        m.separations[static_cast<size_t>(i)] = wm.separations[i];
    }
    return m;
}

void ContactTracker::BeginContact(b2Contact* contact) {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b) return;
    bool trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    if (auto it = touching_.find(Key(a, b)); it != touching_.end() && it->second.carried) {
        it->second.contact = contact;
        it->second.carried = false;
        return;
    }
    touching_[Key(a, b)] = Touching{Ref<Collider2D>(a), Ref<Collider2D>(b), contact, trigger, currentStep_};
    events_.push_back(Event{true, trigger, Ref<Collider2D>(a), Ref<Collider2D>(b), Read(contact), Key(a, b)});
}

void ContactTracker::EndContact(b2Contact* contact) {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b) return;
    // The contact is about to be freed: nothing may keep pointing at it.
    auto it = touching_.find(Key(a, b));
    if (it == touching_.end()) return;
    bool trigger = it->second.trigger;
    touching_.erase(it);
    Event e{false, trigger, Ref<Collider2D>(a), Ref<Collider2D>(b), {}, Key(a, b)};
    e.manifold.velocityA = ToVec(contact->GetFixtureA()->GetBody()->GetLinearVelocity());
    e.manifold.velocityB = ToVec(contact->GetFixtureB()->GetBody()->GetLinearVelocity());
    events_.push_back(std::move(e));
}

void ContactTracker::CarryOver() {
    for (auto& [key, t] : touching_) {
        t.contact = nullptr;
        t.carried = true;
    }
}

void ContactTracker::EndAll() {
    std::vector<uint64_t> keys;
    for (const auto& [key, t] : touching_)
        keys.push_back(key);
    // In the order of the pairs' objects, not of the table's buckets.
    std::sort(keys.begin(), keys.end());
    for (uint64_t key : keys) {
        const Touching& t = touching_.at(key);
        events_.push_back(Event{false, t.trigger, t.a, t.b, {}, key});
    }
    touching_.clear();
}

void ContactTracker::Clear() {
    touching_.clear();
    events_.clear();
    stayKeys_.clear();
}

void ContactTracker::Deliver(unsigned long long step) {
    if (delivering_) return;
    delivering_ = true;
    // Pairs carried over a rebuild that the step did not begin again have ended.
    for (auto it = touching_.begin(); it != touching_.end();) {
        if (!it->second.carried) {
            ++it;
            continue;
        }
        events_.push_back(Event{false, it->second.trigger, it->second.a, it->second.b, {}, it->first});
        it = touching_.erase(it);
    }
    // The step's enters and exits go out in the order of their pairs' objects: Box2D reports them in
    // the order of its broad phase, which depends on everything that moved before, even far away.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Event& x, const Event& y) { return x.key < y.key; });
    DrainEvents();

    // Most pairs are ground under a body, with no one on either side listening: those are left out
    // before anything is read of them.
    stayKeys_.clear();
    for (auto& [key, t] : touching_) {
        if (t.beganStep == step) continue;
        const Collider2D* a = t.a.Get();
        const Collider2D* b = t.b.Get();
        if (a && b && (HearsStay(*a, t.trigger) || HearsStay(*b, t.trigger))) stayKeys_.push_back(key);
    }
    // In the order of the pairs' objects, not of the table's buckets, which depend on its history.
    std::sort(stayKeys_.begin(), stayKeys_.end());
    for (uint64_t key : stayKeys_) {
        auto it = touching_.find(key);
        if (it == touching_.end()) continue; // ended by an earlier handler
        // Held here: a handler may end the pair and erase the entry.
        Ref<Collider2D> a = it->second.a, b = it->second.b;
        if (!a || !b) continue;
        bool trigger = it->second.trigger;
        b2Contact* contact = it->second.contact;
        Manifold m = Read(contact);
        // The manifold is in Box2D's order of the pair, which may differ from the one recorded.
        if (ColliderOf(contact->GetFixtureA()) == a.Get()) {
            DeliverPair(Phase::Stay, trigger, a, b, m);
        } else {
            DeliverPair(Phase::Stay, trigger, b, a, m);
        }
    }
    DrainEvents();
    delivering_ = false;
}

bool ContactTracker::HearsStay(const Collider2D& collider, bool trigger) {
    auto hears = [trigger](const GameObject& go) {
        for (const auto& c : go.components())
            if (c->HandlesStay(trigger)) return true;
        return false;
    };
    if (hears(collider.gameObject())) return true;
    // A collider on a child also speaks for the body's object.
    const Rigidbody2D* body = collider.attachedRigidbody();
    return body && &body->gameObject() != &collider.gameObject() && hears(body->gameObject());
}

void ContactTracker::DrainEvents() {
    for (size_t i = 0; i < events_.size(); ++i) {
        if (i >= kMaxEventsPerDelivery) {
            Log::Error("Physics: more than " + std::to_string(kMaxEventsPerDelivery) +
                       " contact notices in one step; the rest were dropped");
            break;
        }
        // Copied out: handlers may add events and move the buffer.
        Event e = events_[i];
        if (!e.a || !e.b) continue;
        DeliverPair(e.begin ? Phase::Enter : Phase::Exit, e.trigger, e.a, e.b, e.manifold);
    }
    events_.clear();
}

void ContactTracker::DeliverPair(Phase phase, bool trigger, const Ref<Collider2D>& a,
                                 const Ref<Collider2D>& b, const Manifold& m) {
    DeliverSide(phase, trigger, a, b, m, true);
    // The first side's handlers may have destroyed either collider.
    if (a && b) DeliverSide(phase, trigger, b, a, m, false);
}

void ContactTracker::DeliverSide(Phase phase, bool trigger, const Ref<Collider2D>& selfRef,
                                 const Ref<Collider2D>& otherRef, const Manifold& m, bool selfIsA) {
    Collider2D& self = *selfRef;
    Collider2D& other = *otherRef;
    Collision2D collision;
    if (!trigger) {
        collision.collider = &other;
        collision.otherCollider = &self;
        collision.rigidbody = other.attachedRigidbody();
        collision.gameObject = &other.gameObject();
        Vec2 selfVelocity = selfIsA ? m.velocityA : m.velocityB;
        Vec2 otherVelocity = selfIsA ? m.velocityB : m.velocityA;
        collision.relativeVelocity = otherVelocity - selfVelocity;
        if (phase != Phase::Exit) {
            // Box2D's normal runs from A to B; the receiver sees it coming from the other side.
            Vec2 normal = selfIsA ? -m.normal : m.normal;
            collision.contactCount = m.count;
            for (int i = 0; i < m.count; ++i)
                collision.contacts[static_cast<size_t>(i)] = {m.points[static_cast<size_t>(i)], normal,
                                                              m.separations[static_cast<size_t>(i)]};
        }
    }
    // A live collider means a live object: destroying an object destroys its components.
    Notify(self.gameObject(), *selfRef.Token(), phase, trigger, otherRef, collision);
    if (!selfRef || !otherRef) return;
    // A collider on a child also speaks for the body's object.
    Rigidbody2D* body = self.attachedRigidbody();
    if (!body || &body->gameObject() == &self.gameObject()) return;
    Ref<Rigidbody2D> bodyRef(body);
    Notify(body->gameObject(), *bodyRef.Token(), phase, trigger, otherRef, collision);
}

void ContactTracker::Notify(GameObject& target, const LifeToken& targetLife, Phase phase, bool trigger,
                            const Ref<Collider2D>& otherRef, Collision2D& collision) {
    Collider2D& other = *otherRef;
    const auto& components = target.components();
    // Walked by index and re-checked after every call: handlers may add, destroy or deactivate
    // anything, this object included. A component destroyed mid-walk may cost a later one its notice.
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        // Exit reaches a component whose object was just deactivated, so it learns the contact ended;
        // enter and stay need an active object.
        bool wanted = phase == Phase::Exit ? c->enabled() : c->isActiveAndEnabled();
        if (phase == Phase::Stay && !c->HandlesStay(trigger)) wanted = false;
        if (!wanted) continue;
        // An earlier handler may have taken the other's body away.
        if (!trigger) collision.rigidbody = other.attachedRigidbody();
        switch (phase) {
        case Phase::Enter:
            trigger ? c->OnTriggerEnter2D(other) : c->OnCollisionEnter2D(collision);
            break;
        case Phase::Stay:
            trigger ? c->OnTriggerStay2D(other) : c->OnCollisionStay2D(collision);
            break;
        case Phase::Exit:
            trigger ? c->OnTriggerExit2D(other) : c->OnCollisionExit2D(collision);
            break;
        }
        if (!targetLife.alive || !otherRef) return;
    }
}

} // namespace engine
