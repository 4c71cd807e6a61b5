#pragma once
// Tweens: a value moved from its value at the start to an end over a duration, with an ease, an
// optional delay and loops, on game time (default) or real time. A tween bound to a target dies with
// it; KillTweens(target) ends every tween of a target.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Object.h"
#include "engine/tween/Ease.h"

namespace engine {

template <class T> class Task;

enum class LoopType { Restart, Yoyo, Incremental };

class TweenCore : public std::enable_shared_from_this<TweenCore> {
public:
    virtual ~TweenCore() = default;

    float duration = 0;
    float delay = 0;
    Ease ease = Ease::OutQuad;
    bool realTime = false;
    int loops = 1; // -1 repeats for ever
    LoopType loopType = LoopType::Restart;
    std::function<void()> onComplete;
    std::function<void()> onUpdate;
    std::function<void()> onKill;
    const void* targetKey = nullptr;
    std::shared_ptr<LifeToken> targetLife;

    bool started = false;
    bool complete = false;
    bool killed = false;
    bool paused = false;
    bool inSequence = false;
    float elapsed = 0; // since creation, delay included

    // Delay plus every loop; infinite loops count as one for placement in a sequence.
    float FullDuration() const { return delay + duration * static_cast<float>(loops < 0 ? 1 : loops); }
    bool IsActive() const { return !complete && !killed; }
    bool TargetDead() const { return targetLife && !targetLife->alive; }
    // Moves to a time since creation; returns true when the tween reached its end.
    bool GoTo(float time);
    void Complete();
    void Kill(bool complete = false);

protected:
    virtual void Begin() = 0;
    virtual void Apply(float easedT, int loopIndex) = 0;
    // A sequence passes the time on to its children.
    virtual bool IsSequence() const { return false; }
};

// A handle to a tween, with the fluent settings. Empty handles ignore every call.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenCore> core) : core_(std::move(core)) {}

    Tween& SetEase(Ease e);
    Tween& SetDelay(float seconds);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // True: real time, ignoring the time scale.
    Tween& SetUpdate(bool ignoreTimeScale);
    Tween& SetTarget(const void* key, std::shared_ptr<LifeToken> life = nullptr);
    template <class T> Tween& SetTarget(const T& object) { return SetTarget(&object, object.Life()); }
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnKill(std::function<void()> fn);
    Tween& Pause();
    Tween& Play();

    void Kill(bool complete = false);
    void Complete();
    bool IsActive() const { return core_ && core_->IsActive(); }
    bool IsComplete() const { return core_ && core_->complete; }
    float Duration() const { return core_ ? core_->duration : 0; }
    float Elapsed() const { return core_ ? core_->elapsed : 0; }
    // Ends when the tween completes or is killed.
    Task<void> AwaitCompletion() const;

    const std::shared_ptr<TweenCore>& Core() const { return core_; }
    explicit operator bool() const { return core_ != nullptr; }

private:
    std::shared_ptr<TweenCore> core_;
};

// A timeline of tweens and callbacks.
class Sequence : public Tween {
public:
    Sequence();
    Sequence& Append(const Tween& t);
    Sequence& Join(const Tween& t);
    Sequence& Insert(float at, const Tween& t);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float at, std::function<void()> fn);
};

namespace Tweens {
Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end, float duration);
Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration);
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration);
Tween To(std::function<int64_t()> getter, std::function<void(int64_t)> setter, int64_t end, float duration);
// A number from one value to another, handed to the callback on each update.
Tween Virtual(float from, float to, float duration, std::function<void(float)> onUpdate);
// Calls fn after the delay (game time unless ignoreTimeScale).
Tween DelayedCall(float delay, std::function<void()> fn, bool ignoreTimeScale = false);
// Number of tweens killed.
int Kill(const void* targetKey, bool complete = false);
int KillAll(bool complete = false);
bool IsTweening(const void* targetKey);
} // namespace Tweens

} // namespace engine
