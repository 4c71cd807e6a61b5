/*
 * Holds the tweens of a world and advances them by game or real time according to each tween's
 * flag. Finished and killed tweens stay listed until the sweep that ends Update, so lookups also
 * test IsActive.
 */
#include "engine/tween/detail/TweenManager.h"

#include <algorithm>

namespace engine {

void TweenManager::Add(std::shared_ptr<TweenCore> t) {
    tweens_.push_back(std::move(t));
}

void TweenManager::Remove(const TweenCore* t) {
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [t](auto& p) { return p.get() == t; }),
                  tweens_.end());
}

void TweenManager::Update(float gameDelta, float realDelta) {
    // Tweens a callback appends land past this count and normally wait for the next frame; the
    // second bound covers a list that shrinks meanwhile.
    size_t n = tweens_.size();
    for (size_t i = 0; i < n && i < tweens_.size(); ++i) {
        std::shared_ptr<TweenCore> t = tweens_[i];
        if (!t->IsActive() || t->paused) continue;
        t->GoTo(t->elapsed + (t->realTime ? realDelta : gameDelta));
    }
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](auto& p) { return !p->IsActive(); }),
                  tweens_.end());
}

int TweenManager::Kill(const void* key, bool complete) {
    // Tweens without a target carry a null key, so a null here would otherwise match them all.
    if (!key) return 0;
    int n = 0;
    auto copy = tweens_;
    for (auto& t : copy)
        if (t->targetKey == key && t->IsActive()) {
            t->Kill(complete);
            ++n;
        }
    return n;
}

int TweenManager::KillAll(bool complete) {
    // Emptied first, so a tween added while these are being killed stays in the new list.
    auto copy = std::move(tweens_);
    tweens_.clear();
    int n = 0;
    for (auto& t : copy)
        if (t->IsActive()) {
            t->Kill(complete);
            ++n;
        }
    return n;
}

bool TweenManager::IsTweening(const void* key) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [key](auto& t) { return t->targetKey == key && t->IsActive(); });
}

} // namespace engine
