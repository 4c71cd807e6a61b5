/*
 * Runs one state of a shared controller at a time: Play and OnEnable choose it through Enter, and
 * Advance moves the time on, writes the tracks and then fires the events passed. Enter resets the
 * time and the track bindings and raises playSerial_. Advance and FireEvents compare that number
 * after calls that can run game code, and stop once another state has been entered. The running_
 * flag decides whether a requested state plays now or waits for OnEnable.
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/detail/AnimationHash.h"
#include "engine/anim/detail/AnimationSystem.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {
// A frame longer than this many passes of a short looping state fires only the last passes' events;
// nobody can see the rest and a stalled frame must not turn into thousands of calls.
constexpr long kMaxPassesPerFrame = 64;
} // namespace

// Only the definition is set here: running_ is still false, so no state is entered before OnEnable
// or a Play.
Animator::Animator(const std::string& controllerResource) {
    LoadController(controllerResource);
}

// A copy takes the definition and the settings but not the playback. Its current_ stays -1, so
// unless a Play comes first, OnEnable enters the default state even with keepStateOnDisable_ set.
Animator::Animator(const Animator& o)
    : Component(o), controller_(o.controller_), speed_(o.speed_), updateModeOverride_(o.updateModeOverride_),
      keepStateOnDisable_(o.keepStateOnDisable_) {}

Animator::~Animator() {
    AnimationSystem::Leave(this);
}

std::int32_t Animator::StringToHash(std::string_view name) {
    return AnimationHash(name);
}

void Animator::LoadController(const std::string& resourcePath) {
    SetController(AnimationLibrary::Instance().Controller(resourcePath));
}

// The old state and a request kept while off are dropped, because their index belongs to the old
// controller. A running animator enters the new default state at once; otherwise OnEnable does it.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    current_ = -1;
    bindings_.clear();
    requestedWhileOff_ = false;
    if (controller_ && running_) Enter(controller_->defaultState, 0);
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    // Layer -1 is accepted as layer 0. The warning key names no number, so a second wrong layer is
    // not logged again.
    if (layer != 0 && layer != -1) {
        WarnOnce("layer", "Animator on '" + gameObject().name() + "' has only layer 0; asked for layer " +
                              std::to_string(layer));
        return;
    }
    int index = controller_ ? controller_->FindState(AnimationHash(stateName)) : -1;
    if (index < 0) {
        WarnOnce("state:" + stateName,
                 "Animator on '" + gameObject().name() + "': no state \"" + stateName + "\" in " +
                     (controller_ ? "'" + controller_->name + "'" : "its empty machine"));
        return;
    }
    Enter(index, normalizedTime);
}

void Animator::Play(std::int32_t stateHash, int layer, float normalizedTime) {
    if (layer != 0 && layer != -1) {
        WarnOnce("layer", "Animator on '" + gameObject().name() + "' has only layer 0; asked for layer " +
                              std::to_string(layer));
        return;
    }
    int index = controller_ ? controller_->FindState(stateHash) : -1;
    if (index < 0) {
        WarnOnce("hash:" + std::to_string(stateHash),
                 "Animator on '" + gameObject().name() + "': no state with id " + std::to_string(stateHash));
        return;
    }
    Enter(index, normalizedTime);
}

void Animator::CrossFade(const std::string& stateName, float, int layer, float normalizedTime) {
    Play(stateName, layer, normalizedTime);
}

// Stricter than Play: layer -1 gives false here.
bool Animator::HasState(int layer, std::int32_t stateHash) const {
    return layer == 0 && controller_ && controller_->FindState(stateHash) >= 0;
}

void Animator::Enter(int stateIndex, float normalizedTime) {
    // Raised on a restart of the same state too, so an Advance or event loop further up the call
    // stack notices that its state was left.
    ++playSerial_;
    current_ = stateIndex;
    bindings_.clear();
    if (!controller_ || stateIndex < 0) {
        current_ = -1;
        return;
    }
    const AnimatorState& st = controller_->states[stateIndex];
    // Only the low end is limited. On a looping clip of length 2, a start of 2.5 gives time 5,
    // which Advance wraps to 1; a clip that does not loop is held at its end.
    if (!std::isfinite(normalizedTime) || normalizedTime < 0) normalizedTime = 0;
    time_ = static_cast<double>(normalizedTime) * st.clip.length;
    fresh_ = true;
    // One unresolved binding per track; Target looks the path up when the track is first written,
    // so each entry into a state searches the hierarchy afresh.
    bindings_.assign(st.clip.tracks.size(), Binding{});
    if (!running_) requestedWhileOff_ = true;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer != 0 || !controller_ || current_ < 0) return info;
    const AnimatorState& st = controller_->states[current_];
    info.shortNameHash = st.hash;
    info.fullPathHash = AnimationHash("Base Layer." + st.name);
    info.length = st.clip.length;
    info.loop = st.clip.loop;
    info.speed = st.speed;
    // Without a length there is nothing to divide by: such a state reads 0 until its first Advance
    // and 1 afterwards, so a wait for its end still finishes.
    if (st.clip.length > 0)
        info.normalizedTime = static_cast<float>(time_ / st.clip.length);
    else
        info.normalizedTime = fresh_ ? 0.0f : 1.0f;
    return info;
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
    if (layer != 0 || !controller_ || current_ < 0) return {};
    return {AnimatorClipInfo{&controller_->states[current_].clip, 1.0f}};
}

const std::string* Animator::currentStateName() const {
    if (!controller_ || current_ < 0) return nullptr;
    return &controller_->states[current_].name;
}

AnimatorUpdateMode Animator::updateMode() const {
    if (updateModeOverride_) return *updateModeOverride_;
    return controller_ ? controller_->updateMode : AnimatorUpdateMode::Normal;
}

void Animator::RegisterAnimationEvent(const std::string& name, std::function<void()> fn) {
    callbacks_[name] = std::move(fn);
}

void Animator::UnregisterAnimationEvent(const std::string& name) {
    callbacks_.erase(name);
}

void Animator::OnEnable() {
    running_ = true;
    // The default state is skipped in two cases: a Play arrived while the animator was off, or the
    // state is to be kept and there is one. A kept state goes on from its old time_, since
    // OnDisable leaves that alone.
    if (controller_ && !requestedWhileOff_ && !(keepStateOnDisable_ && current_ >= 0))
        Enter(controller_->defaultState, 0);
    requestedWhileOff_ = false;
    AnimationSystem::Instance().Add(this);
}

void Animator::OnDisable() {
    running_ = false;
    AnimationSystem::Leave(this);
}

void Animator::OnDestroy() {
    running_ = false;
    callbacks_.clear();
    AnimationSystem::Leave(this);
}

void Animator::Advance(float dt) {
    if (!controller_ || current_ < 0) return;
    // Handlers may replace the controller; the state stays alive until the events are through.
    std::shared_ptr<const AnimatorController> keep = controller_;
    const AnimatorState& st = keep->states[current_];
    double from = time_;
    bool inclusive = fresh_;
    // With dt 0.1, an animator speed of 2 and a state speed of 0.5, the step is 0.1 seconds.
    double step = static_cast<double>(dt) * speed_ * st.speed;
    // A NaN or endless speed would poison the time for good and sample keys outside their range.
    if (!std::isfinite(step) || step < 0) step = 0;
    time_ += step;
    fresh_ = false;

    float length = st.clip.length;
    // The sampling time is limited to the clip, while time_ keeps growing for the events and
    // normalizedTime. At time_ 2.5 and length 1, a looping clip samples 0.5 and any other samples
    // 1.
    double local = time_;
    if (length <= 0)
        local = 0;
    else if (st.clip.loop)
        local = std::fmod(time_, static_cast<double>(length));
    else if (local > length)
        local = length;
    unsigned serial = playSerial_;
    ApplyTracks(st, static_cast<float>(local));
    // Writing a track can switch objects on or off and so run code that plays another state or
    // disables this animator. The events and the follow-up state would then belong to a state
    // already left.
    if (serial != playSerial_ || !running_) return;
    FireEvents(st, from, time_, inclusive);
    if (serial != playSerial_ || !running_) return;
    // The follow-up starts at 0 and the time beyond the end is dropped: a 0.5 second state that
    // reaches 0.55 loses 0.05. Its events at time 0 fire on the next Advance, as Enter sets
    // fresh_.
    if (st.next >= 0 && !st.clip.loop && time_ >= length) Enter(st.next, 0);
}

// Returns the object that a track writes to, or null. A found target is reused; one whose
// reference no longer yields an object, though Raw is still set, is searched for again. A path
// that was not found is not retried until the state is entered again.
GameObject* Animator::Target(size_t i) {
    Binding& b = bindings_[i];
    if (b.resolved && b.target) return b.target.Get();
    if (b.resolved && !b.target.Raw()) return nullptr; // known missing
    const std::string& path = controller_->states[current_].clip.tracks[i].path;
    b.resolved = true;
    if (path.empty()) {
        b.target = Ref<GameObject>(&gameObject());
    } else if (Transform* t = transform().Find(path)) {
        b.target = Ref<GameObject>(&t->gameObject());
    } else {
        b.target.Reset();
        WarnOnce("path:" + path, "Animator on '" + gameObject().name() + "': no child \"" + path +
                                     "\" for a track of state \"" + controller_->states[current_].name +
                                     "\"");
        return nullptr;
    }
    return b.target.Get();
}

void Animator::ApplyTracks(const AnimatorState& st, float t) {
    const auto& tracks = st.clip.tracks;
    // The second bound matters when a SetActive below leads to SetController or Play, which clear
    // or resize bindings_ during this loop.
    for (size_t i = 0; i < tracks.size() && i < bindings_.size(); ++i) {
        GameObject* go = Target(i);
        if (!go) continue;
        const PropertyTrack& track = tracks[i];
        float v = EvaluateTrack(track, t);
        Transform& tr = go->transform();
        switch (track.property) {
        case TrackProperty::PositionX: {
            Vec3 p = tr.localPosition();
            tr.SetLocalPosition({v, p.y, p.z});
            break;
        }
        case TrackProperty::PositionY: {
            Vec3 p = tr.localPosition();
            tr.SetLocalPosition({p.x, v, p.z});
            break;
        }
        case TrackProperty::RotationZ: {
            Vec3 e = tr.localEulerAngles();
            tr.SetLocalEulerAngles({e.x, e.y, v});
            break;
        }
        case TrackProperty::ScaleX: {
            Vec3 s = tr.localScale();
            tr.SetLocalScale({v, s.y, s.z});
            break;
        }
        case TrackProperty::ScaleY: {
            Vec3 s = tr.localScale();
            tr.SetLocalScale({s.x, v, s.z});
            break;
        }
        case TrackProperty::Active: {
            // Tracks hold numbers, so a linear track from 0 to 1 switches the object on halfway.
            bool on = v >= 0.5f;
            if (go->activeSelf() != on) go->SetActive(on);
            break;
        }
        default: {
            AnimatedChannel channel{};
            ChannelOf(track.property, channel);
            const auto& comps = go->components();
            // The other properties have no place on the transform; every component that implements
            // AnimatedProperty is offered the value.
            for (size_t c = 0; c < comps.size(); ++c)
                if (auto* p = dynamic_cast<AnimatedProperty*>(comps[c].get()))
                    p->SetAnimatedValue(channel, v);
            break;
        }
        }
    }
}

void Animator::FireEvents(const AnimatorState& st, double from, double to, bool inclusiveFrom) {
    const auto& events = st.clip.events;
    if (events.empty()) return;
    dueEvents_.clear();
    // The start is normally excluded, because the previous Advance already covered it. On the
    // first Advance after an entry it is included, or an event at time 0 would be lost.
    auto due = [&](double at) { return (at > from || (inclusiveFrom && at >= from)) && at <= to + 1e-9; };
    double length = st.clip.length;
    if (!st.clip.loop || length <= 0) {
        for (const auto& e : events)
            if (due(e.time)) dueEvents_.push_back(&e);
    } else {
        // Times count from the state's entry, so each pass shifts the events by one length. With
        // length 1, going from 0.9 to 1.1 covers passes 0 and 1: an event at 0.95 fires from pass
        // 0 and one at 0.05 from pass 1.
        long first = static_cast<long>(std::floor(from / length));
        long last = static_cast<long>(std::floor(to / length));
        if (last - first > kMaxPassesPerFrame) first = last - kMaxPassesPerFrame;
        for (long k = first; k <= last; ++k)
            for (const auto& e : events)
                if (due(static_cast<double>(k) * length + e.time)) dueEvents_.push_back(&e);
    }
    if (dueEvents_.empty()) return;
    // A handler may play another state or switch the animator off: the rest of this state's events
    // then belong to a state that is no longer playing.
    std::vector<const AnimationEventMark*> batch;
    // The due events move to a local list, so a handler that leads back into this method cannot
    // change the list being walked. The swap at the end returns the storage for reuse.
    batch.swap(dueEvents_);
    unsigned serial = playSerial_;
    for (const AnimationEventMark* e : batch) {
        Dispatch(e->name, st);
        if (serial != playSerial_ || !running_) break;
    }
    batch.clear();
    dueEvents_.swap(batch);
}

// The registered callback runs first, then every receiver on the object is asked, even if the
// event was already handled.
void Animator::Dispatch(const std::string& name, const AnimatorState& st) {
    bool handled = false;
    if (auto it = callbacks_.find(name); it != callbacks_.end() && it->second) {
        std::function<void()> fn = it->second; // the handler may unregister itself
        fn();
        handled = true;
    }
    const auto& comps = gameObject().components();
    for (size_t c = 0; c < comps.size(); ++c)
        if (auto* r = dynamic_cast<IAnimationEventReceiver*>(comps[c].get()))
            if (r->OnAnimationEvent(name)) handled = true;
    if (!handled)
        WarnOnce("event:" + name, "Animator on '" + gameObject().name() + "': nothing answers the event \"" +
                                      name + "\" of state \"" + st.name + "\"");
}

// The memory is per animator, and prefixes such as "state:" and "path:" keep equal names of
// different kinds apart.
void Animator::WarnOnce(const std::string& key, const std::string& text) {
    if (warned_.insert(key).second) Log::Warning(text);
}

} // namespace engine
