#pragma once
// The animation state machine of an object: plays one state of its controller at a time, writes the
// state's tracks to objects of its hierarchy and calls the operations marked at the state's events.
// Animators advance in the engine's animator phase, after tweens and before LateUpdate.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

class GameObject;

class Animator : public Component {
    TUMBRA_COMPONENT(Animator)

public:
    Animator() = default;
    // Loads the controller from a resource path such as "anim/Door".
    explicit Animator(const std::string& controllerResource);
    Animator(const Animator& o);
    ~Animator() override;

    static std::int32_t StringToHash(std::string_view name);

    // A missing or broken definition leaves an empty machine (reported once by the library).
    void LoadController(const std::string& resourcePath);
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }

    // Starts a state from normalizedTime (0 = its beginning); playing the current state restarts it.
    // Layer 0 is the only layer. Asked while the animator is off, the request is kept and played when
    // it comes on, instead of the default state. An unknown state is logged once and ignored.
    void Play(const std::string& stateName, int layer = 0, float normalizedTime = 0);
    void Play(std::int32_t stateHash, int layer = 0, float normalizedTime = 0);
    // Switches without blending: the game's machines move between authored poses, so a fade would
    // only delay the switch.
    void CrossFade(const std::string& stateName, float duration, int layer = 0, float normalizedTime = 0);
    bool HasState(int layer, std::int32_t stateHash) const;

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The clip of the current state; empty when nothing plays.
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
    // The current state's name, or nothing.
    const std::string* currentStateName() const;

    float speed() const { return speed_; }
    void SetSpeed(float s) { speed_ = s; }
    // Unless set here, the controller's mode applies.
    AnimatorUpdateMode updateMode() const;
    void SetUpdateMode(AnimatorUpdateMode mode) { updateModeOverride_ = mode; }
    // Off (the default), switching the animator on enters the default state from its beginning.
    bool keepAnimatorStateOnDisable() const { return keepStateOnDisable_; }
    void SetKeepAnimatorStateOnDisable(bool keep) { keepStateOnDisable_ = keep; }

    // Operations the events call by name. Callbacks capture their owner, so copies made by
    // Instantiate start without them; a copied owner registers again in its own Awake.
    void RegisterAnimationEvent(const std::string& name, std::function<void()> fn);
    void UnregisterAnimationEvent(const std::string& name);

    // Moves the current state on by dt seconds (times the speeds), writes its tracks and fires the
    // events passed. The animator phase calls it with game or real frame time.
    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Binding {
        Ref<GameObject> target;
        bool resolved = false;
    };
    void Enter(int stateIndex, float normalizedTime);
    GameObject* Target(size_t trackIndex);
    void ApplyTracks(const AnimatorState& state, float localTime);
    void FireEvents(const AnimatorState& state, double from, double to, bool inclusiveFrom);
    void Dispatch(const std::string& name, const AnimatorState& state);
    void WarnOnce(const std::string& key, const std::string& text);

    std::shared_ptr<const AnimatorController> controller_;
    int current_ = -1;
    double time_ = 0;         // seconds into the current state, times the speeds
    bool fresh_ = false;      // not evaluated since it was entered: events at the start time are due
    unsigned playSerial_ = 0; // changes on every state entry, so events of a left state stop firing
    bool running_ = false;    // between OnEnable and OnDisable
    bool requestedWhileOff_ = false;
    float speed_ = 1;
    std::optional<AnimatorUpdateMode> updateModeOverride_;
    bool keepStateOnDisable_ = false;
    std::vector<Binding> bindings_;
    std::unordered_map<std::string, std::function<void()>> callbacks_;
    std::set<std::string> warned_;
    std::vector<const AnimationEventMark*> dueEvents_;
};

} // namespace engine
