#include "core/RunTape.h"

#include "engine/math/Random.h"
#include "engine/scene/Engine.h"
#include "engine/world/World.h"

namespace Korvel::Tumbra {

namespace {
// One step of splitmix64: spreads the session's seed and a run's number into a seed of its own, so
// that neighbouring runs do not draw related streams.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
unsigned long long NowTick() {
    return engine::Engine::Instance().Ticks();
}
} // namespace

RunTape& RunTape::Current() {
    return engine::World::Current().Local<RunTape>();
}

void RunTape::SetSessionSeed(uint64_t seed) {
    sessionSeed_ = seed;
}

void RunTape::ExpectNewRun() {
    EndRun();
    newRunPending_ = true;
}

void RunTape::EndRun() {
    if (!inRun_ || replaying_) return;
    if (onRunEnding) onRunEnding();
    inRun_ = false;
}

void RunTape::FirstGroundLaying() {
    if (!newRunPending_) return; // a continue lays the course again within the same run
    newRunPending_ = false;
    if (replaying_) {
        // A replayed world plays its one run; a second laying would be a run of its own.
        if (inRun_) return;
    } else {
        ++runNumber_;
        runSeed_ = Mix(sessionSeed_ + static_cast<uint64_t>(runNumber_));
        inputs_.clear();
    }
    inRun_ = true;
    startTick_ = NowTick();
    engine::Random::InitState(runSeed_);
    if (onRunBegan) onRunBegan();
}

uint32_t RunTape::RunTick() const {
    return inRun_ ? static_cast<uint32_t>(NowTick() - startTick_) : 0;
}

void RunTape::Note(RunInput input) {
    if (!inRun_ || replaying_) return;
    inputs_.push_back({RunTick(), input});
}

void RunTape::LoadForReplay(uint64_t seed, std::vector<RunInputAt> inputs) {
    replaying_ = true;
    runSeed_ = seed;
    runNumber_ = 1;
    inputs_ = std::move(inputs);
    taken_.assign(inputs_.size(), false);
    nextReplayed_ = 0;
    newRunPending_ = true;
    inRun_ = false;
}

bool RunTape::Take(RunInput input) {
    if (!replaying_ || !inRun_) return false;
    const uint32_t now = RunTick();
    // Inputs are in tick order; several of different kinds may share a tick.
    for (size_t i = nextReplayed_; i < inputs_.size() && inputs_[i].tick <= now; ++i) {
        if (taken_[i] || inputs_[i].tick != now || inputs_[i].input != input) continue;
        taken_[i] = true;
        while (nextReplayed_ < inputs_.size() && taken_[nextReplayed_])
            ++nextReplayed_;
        return true;
    }
    return false;
}

int RunTape::Untaken(uint32_t beforeTick) const {
    int untaken = 0;
    for (size_t i = 0; i < inputs_.size() && inputs_[i].tick < beforeTick; ++i)
        untaken += taken_[i] ? 0 : 1;
    return untaken;
}

} // namespace Korvel::Tumbra
