/*
 * Moves values along eased curves and plays timelines built from such moves. A factory builds a
 * core that holds the state, registers it with the TweenManager and returns a handle sharing that
 * core. GoTo takes the tween's total time, not a step, turns it into a loop and an eased progress,
 * and hands both to Apply, which writes the value. A sequence is itself a core whose Apply calls
 * GoTo on its items, so timelines nest. The start value is read on the first GoTo past the delay,
 * or by Complete if that comes sooner.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/task/Task.h"
#include "engine/tween/detail/TweenManager.h"

namespace engine {

// ---- core ----

namespace {
// Frame times summed in a float fall a hair short of whole seconds; without this slack a tween due
// to end on a frame would end one frame later than a wait of the same length.
constexpr float kEndSlack = 1e-5f;
} // namespace

// Returns true once the tween needs no more time. The time includes the delay, and may go
// backwards when a sequence rewinds or plays in reverse.
bool TweenCore::GoTo(float time) {
    if (!IsActive()) return true;
    // Checked before Begin and Apply, whose getter and setter may refer to the destroyed object.
    if (TargetDead()) {
        Kill(false);
        return true;
    }
    elapsed = time;
    if (time + kEndSlack < delay) return false;
    if (!started) {
        started = true;
        Begin();
    }
    // The slack above can let in a time just short of the delay, hence the clamp to zero.
    float local = std::max(0.0f, time - delay);
    if (duration <= 0) {
        Apply(1, 0);
        if (onUpdate) onUpdate();
        Complete();
        return true;
    }
    // A negative loop count never finishes. With duration 2 and 3 loops the end is at local time
    // 6, while 5 gives loop 2 at t = 0.5.
    bool finished = loops >= 0 && local + kEndSlack >= duration * static_cast<float>(loops);
    int loopIndex;
    float t;
    if (finished) {
        // Set by hand, because at the exact end the division would give one loop too many and fmod
        // would give 0, the start of a loop.
        loopIndex = std::max(loops - 1, 0);
        t = 1;
    } else {
        loopIndex = static_cast<int>(local / duration);
        t = std::fmod(local, duration) / duration;
    }
    bool backwards = loopType == LoopType::Yoyo && loopIndex % 2 == 1;
    // Odd Yoyo loops run the same curve in reverse: a quarter of the way back evaluates the ease
    // at 0.75.
    Apply(backwards ? Evaluate(ease, 1 - t) : Evaluate(ease, t), loopIndex);
    // The setter called by Apply may have killed the tween.
    if (onUpdate && IsActive()) onUpdate();
    if (finished) Complete();
    return finished;
}

void TweenCore::Complete() {
    if (!IsActive()) return;
    if (TargetDead()) {
        Kill(false);
        return;
    }
    if (!started) {
        started = true;
        Begin();
    }
    int last = std::max(loops - 1, 0);
    // A Yoyo with an even count finishes where it began: 2 loops go out and back. An endless one
    // has no last loop and is completed at its end value.
    bool endsAtStart = loopType == LoopType::Yoyo && loops > 0 && loops % 2 == 0;
    Apply(endsAtStart ? 0.0f : 1.0f, last);
    complete = true;
    if (onComplete) {
        auto fn = onComplete; // the callback may drop the last handle to this tween
        fn();
    }
}

namespace {
// Declared ahead because Kill needs it before SequenceCore is defined.
void KillNested(TweenCore& sequence);
} // namespace

void TweenCore::Kill(bool completeFirst) {
    if (!IsActive()) return;
    if (completeFirst) Complete();
    killed = true;
    // The tweens of a sequence die with it: their handles and awaiters would otherwise wait for ever.
    if (IsSequence()) KillNested(*this);
    if (onKill) {
        auto fn = onKill;
        fn();
    }
}

namespace {

// At its end a tween leaves exactly its end value, whatever it began from: a + (b - a) rounds, and a
// row that came to its place from elsewhere must stand exactly where a freshly placed one does.
template <class V> V LerpValue(V a, V b, float t) {
    if (t == 1.0f) return b;
    return a + (b - a) * t;
}
template <> Color LerpValue(Color a, Color b, float t) {
    if (t == 1.0f) return b;
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Rounds to the nearest integer: 10 to 15 at t = 0.5 gives 10 + llround(2.5) = 13. Differences up
// to 2^53 are exact in a double, so t = 1 then lands on b without a special case.
template <> int64_t LerpValue(int64_t a, int64_t b, float t) {
    return a + static_cast<int64_t>(std::llround(static_cast<double>(b - a) * static_cast<double>(t)));
}

template <class V> class ValueTween final : public TweenCore {
public:
    ValueTween(std::function<V()> g, std::function<void(V)> s, V end)
        : get_(std::move(g)), set_(std::move(s)), end_(end) {}

protected:
    // Without a getter the tween starts from a value-initialised V, which is 0 for numbers.
    void Begin() override { start_ = get_ ? get_() : V{}; }
    void Apply(float e, int loopIndex) override {
        V from = start_, to = end_;
        if (loopType == LoopType::Incremental && loopIndex > 0) {
            // Each Incremental loop starts where the last ended: 0 to 10 runs from 20 to 30 in
            // loop 2. Repeated addition spares V a multiplication by the loop index.
            V step = LerpValue(V{}, end_ - start_, 1.0f);
            for (int i = 0; i < loopIndex; ++i) {
                from = from + step;
                to = to + step;
            }
        }
        if (set_) set_(LerpValue(from, to, e));
    }

private:
    std::function<V()> get_;
    std::function<void(V)> set_;
    V start_{};
    V end_;
};

// Colours do not accumulate: every loop covers the same range, even with Incremental.
template <> void ValueTween<Color>::Apply(float e, int) {
    if (set_) set_(LerpValue(start_, end_, e));
}

// A timeline of tweens and callbacks, each placed at a time from the sequence's start.
// lastAppendAt is where a joined tween starts, and lastLoop is the loop whose items are now armed.
class SequenceCore final : public TweenCore {
public:
    struct Item {
        float at = 0;
        std::shared_ptr<TweenCore> tween;
        std::function<void()> callback;
        bool fired = false;
    };
    std::vector<Item> items;
    float lastAppendAt = 0;
    int lastLoop = 0;

protected:
    void Begin() override {}
    void Apply(float e, int loopIndex) override {
        if (loopIndex != lastLoop) {
            // The loop just left still plays to its end: callbacks it had not reached fire once.
            bool leftBackwards = loopType == LoopType::Yoyo && lastLoop % 2 == 1;
            // With duration 2, a step from 1.9 to 2.1 first plays to 2, then rearms the items and
            // plays to 0.1.
            PlayTo(leftBackwards ? 0.0f : duration);
            lastLoop = loopIndex;
            // A Yoyo loop begins where the previous one ended, so its tweens must not jump back.
            StartLoop(loopType != LoopType::Yoyo);
        }
        PlayTo(e * duration);
    }
    bool IsSequence() const override { return true; }

private:
    void PlayTo(float localTime) {
        // Items in time order; the list may grow from a callback, so walk by index.
        for (size_t i = 0; i < items.size() && IsActive(); ++i) {
            Item& it = items[i];
            if (localTime + 1e-6f < it.at) continue;
            if (it.callback) {
                if (!it.fired) {
                    it.fired = true;
                    // Copied because the callback may add items, which can move the list and leave
                    // the reference dangling; nothing reads it after the call.
                    auto fn = it.callback;
                    fn();
                }
            } else if (it.tween && it.tween->IsActive()) {
                it.tween->GoTo(localTime - it.at);
            }
        }
    }
    // Tweens keep the start values they took in the first loop; a restart puts them back there,
    // latest first so the earliest tween of a property has the last word.
    void StartLoop(bool rewind) {
        for (auto& it : items) {
            it.fired = false;
            // Must come before the rewind below, so that finished tweens can be played again.
            // Killed ones stay dead.
            if (it.tween && !it.tween->killed) it.tween->complete = false;
        }
        if (!rewind) return;
        for (size_t i = items.size(); i-- > 0;) {
            auto& t = items[i].tween;
            // A tween that never started has no start value to restore, and GoTo on one of zero
            // length would apply its end. Going to the delay means local time 0, the start of its
            // first loop.
            if (t && t->started && t->duration > 0 && !dynamic_cast<SequenceCore*>(t.get()))
                t->GoTo(t->delay);
        }
    }
};

// The cast is unchecked: the handle must hold a core made by the Sequence constructor.
SequenceCore& SeqOf(const Tween& t) {
    return static_cast<SequenceCore&>(*t.Core());
}

void KillNested(TweenCore& sequence) {
    auto items = static_cast<SequenceCore&>(sequence).items; // an onKill may touch the sequence
    for (auto& it : items)
        if (it.tween) it.tween->Kill(false);
}

template <class V> Tween MakeValue(std::function<V()> g, std::function<void(V)> s, V end, float duration) {
    auto core = std::make_shared<ValueTween<V>>(std::move(g), std::move(s), end);
    core->duration = duration;
    TweenManager::Instance().Add(core);
    return Tween(core);
}

} // namespace

// ---- handle ----

Tween& Tween::SetEase(Ease e) {
    // An empty handle ignores this and the other setters, so chains need no check.
    if (core_) core_->ease = e;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    if (core_) core_->delay = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (core_) {
        // Zero counts as one loop; negative values are kept and mean endless.
        core_->loops = loops == 0 ? 1 : loops;
        core_->loopType = type;
    }
    return *this;
}
Tween& Tween::SetUpdate(bool ignoreTimeScale) {
    if (core_) core_->realTime = ignoreTimeScale;
    return *this;
}
Tween& Tween::SetTarget(const void* key, std::shared_ptr<LifeToken> life) {
    if (core_) {
        core_->targetKey = key;
        core_->targetLife = std::move(life);
    }
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    // There is one slot per event, so a second call replaces the first callback.
    if (core_) core_->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (core_) core_->onUpdate = std::move(fn);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
    if (core_) core_->onKill = std::move(fn);
    return *this;
}
Tween& Tween::Pause() {
    if (core_) core_->paused = true;
    return *this;
}
Tween& Tween::Play() {
    if (core_) core_->paused = false;
    return *this;
}
void Tween::Kill(bool complete) {
    if (core_) core_->Kill(complete);
}
void Tween::Complete() {
    if (core_) core_->Complete();
}

Task<void> Tween::AwaitCompletion() const {
    // The waiting condition holds its own share of the core, so the handle may go away meanwhile.
    // The wait ends without an error on completion, kill or loss of the target alike.
    auto core = core_;
    if (!core) co_return;
    // A named awaiter: GCC 12 destroys non-trivial temporaries of a co_await expression twice.
    auto wait = WaitUntil([core] { return !core->IsActive() || core->TargetDead(); });
    co_await wait;
}

// ---- sequence ----

Sequence::Sequence() : Tween(std::make_shared<SequenceCore>()) {
    // Progress times duration must equal the elapsed time; another ease would warp the whole
    // timeline.
    Core()->ease = Ease::Linear;
    TweenManager::Instance().Add(Core());
}

namespace {
void Adopt(const Tween& t) {
    if (!t.Core()) return;
    t.Core()->inSequence = true;
    // From here the sequence alone advances the tween; left in the manager, it would be driven
    // twice.
    TweenManager::Instance().Remove(t.Core().get());
}
} // namespace

Sequence& Sequence::Append(const Tween& t) {
    auto& s = SeqOf(*this);
    Adopt(t);
    s.lastAppendAt = s.duration;
    if (t.Core()) s.items.push_back({s.duration, t.Core(), nullptr, false});
    // The length is read once, so delay, loops and the like must be set before appending. Append A
    // (2 s), Join B (3 s), Append C puts A and B at 0 and C at 3.
    s.duration += t.Core() ? t.Core()->FullDuration() : 0;
    return *this;
}

Sequence& Sequence::Join(const Tween& t) {
    auto& s = SeqOf(*this);
    if (!t.Core()) return *this;
    Adopt(t);
    s.items.push_back({s.lastAppendAt, t.Core(), nullptr, false});
    s.duration = std::max(s.duration, s.lastAppendAt + t.Core()->FullDuration());
    return *this;
}

Sequence& Sequence::Insert(float at, const Tween& t) {
    auto& s = SeqOf(*this);
    if (!t.Core()) return *this;
    Adopt(t);
    // A Join that follows starts together with the inserted tween.
    s.lastAppendAt = at;
    s.items.push_back({at, t.Core(), nullptr, false});
    s.duration = std::max(s.duration, at + t.Core()->FullDuration());
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    // A tween joined after an interval starts with the interval, not after it.
    SeqOf(*this).lastAppendAt = SeqOf(*this).duration;
    SeqOf(*this).duration += std::max(0.0f, seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    auto& s = SeqOf(*this);
    seconds = std::max(0.0f, seconds);
    for (auto& it : s.items)
        it.at += seconds;
    // Shifted along with the items, so a later Join still meets the tween it would have met
    // before.
    s.lastAppendAt += seconds;
    s.duration += seconds;
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    auto& s = SeqOf(*this);
    s.lastAppendAt = s.duration;
    // Takes no time of its own. In a sequence of zero length it fires through GoTo's zero-duration
    // branch.
    s.items.push_back({s.duration, nullptr, std::move(fn), false});
    return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
    auto& s = SeqOf(*this);
    s.lastAppendAt = at;
    s.items.push_back({at, nullptr, std::move(fn), false});
    // Stretches the sequence if needed, so that playback reaches the callback.
    s.duration = std::max(s.duration, at);
    return *this;
}

// ---- factories ----

namespace Tweens {
Tween To(std::function<float()> g, std::function<void(float)> s, float end, float d) {
    return MakeValue<float>(std::move(g), std::move(s), end, d);
}
Tween To(std::function<Vec2()> g, std::function<void(Vec2)> s, Vec2 end, float d) {
    return MakeValue<Vec2>(std::move(g), std::move(s), end, d);
}
Tween To(std::function<Vec3()> g, std::function<void(Vec3)> s, Vec3 end, float d) {
    return MakeValue<Vec3>(std::move(g), std::move(s), end, d);
}
Tween To(std::function<Color()> g, std::function<void(Color)> s, Color end, float d) {
    return MakeValue<Color>(std::move(g), std::move(s), end, d);
}
Tween To(std::function<int64_t()> g, std::function<void(int64_t)> s, int64_t end, float d) {
    return MakeValue<int64_t>(std::move(g), std::move(s), end, d);
}
Tween Virtual(float from, float to, float duration, std::function<void(float)> onUpdate) {
    // Getter and setter share this box: Begin reads the start from it, and each step stores the
    // current value.
    auto value = std::make_shared<float>(from);
    return MakeValue<float>([value] { return *value; },
                            [value, fn = std::move(onUpdate)](float v) {
                                *value = v;
                                if (fn) fn(v);
                            },
                            to, duration);
}
Tween DelayedCall(float delay, std::function<void()> fn, bool ignoreTimeScale) {
    // Has nothing to animate: once the delay has passed, the zero duration completes it at once,
    // and that runs fn. Setting OnComplete on the returned tween would replace fn.
    Tween t = MakeValue<float>(nullptr, nullptr, 0.0f, 0.0f);
    t.SetDelay(delay).SetUpdate(ignoreTimeScale).OnComplete(std::move(fn));
    return t;
}
int Kill(const void* key, bool complete) {
    return TweenManager::Instance().Kill(key, complete);
}
int KillAll(bool complete) {
    return TweenManager::Instance().KillAll(complete);
}
bool IsTweening(const void* key) {
    return TweenManager::Instance().IsTweening(key);
}
} // namespace Tweens
} // namespace engine
