#pragma once
// The inputs that decide a run, counted in ticks from the run's beginning, and the seed of its random
// stream. A run begins when the course is laid out for it (the first ground of a fresh scene, or the
// course laid again after Home); from then on its outcome depends only on the seed and on the ticks
// of the inputs it consumed, so a run plays again from a fresh game scene by giving the tape back.
//
// While a person or the bot plays, the game notes each input it consumes. While a run replays, the
// game asks the tape instead of the devices. One tape a world.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Korvel::Tumbra {

enum class RunInput : char {
    Start = 's',    // play pressed on the title
    Jump = 'j',     // a jump press the local runner took
    Touch = 't',    // the touch prompt tapped: the tutorial's jump, or the start after a continue
    Continue = 'c', // a continue granted after its advertisement
};

struct RunInputAt {
    uint32_t tick = 0;
    RunInput input = RunInput::Jump;
    bool operator==(const RunInputAt&) const = default;
};

class RunTape {
public:
    // The current world's tape.
    static RunTape& Current();

    // Live play: the seeds of the session's runs are drawn from this one.
    void SetSessionSeed(uint64_t seed);
    // The game flow: the run on the course is over, and the next laying of the first ground begins a
    // new one.
    void ExpectNewRun();
    // The session ends: the run on the course is over.
    void EndRun();
    // The course: the first ground is about to be laid. A pending run begins here: the world's random
    // stream is seeded and the run's ticks count from this one.
    void FirstGroundLaying();

    bool InRun() const { return inRun_; }
    uint64_t RunSeed() const { return runSeed_; }
    int RunNumber() const { return runNumber_; }
    // Ticks since the run began.
    uint32_t RunTick() const;

    // Live play: notes an input the run consumed at this tick. While replaying: nothing.
    void Note(RunInput input);
    const std::vector<RunInputAt>& Inputs() const { return inputs_; }

    // Replay: the one run this world plays, from its beginning.
    void LoadForReplay(uint64_t seed, std::vector<RunInputAt> inputs);
    bool Replaying() const { return replaying_; }
    // Replay: whether the tape holds this input at this tick (each is taken once).
    bool Take(RunInput input);
    // Replay: inputs before the tick that nobody took. A run that replays the same takes them all.
    int Untaken(uint32_t beforeTick) const;

    // Told when a run is over, before anything of it is cleared, so that it can be kept; and when a
    // new one has begun (its stream seeded, its tick 0).
    std::function<void()> onRunEnding;
    std::function<void()> onRunBegan;

private:
    uint64_t sessionSeed_ = 0;
    uint64_t runSeed_ = 0;
    int runNumber_ = 0;
    bool newRunPending_ = true;
    bool inRun_ = false;
    bool replaying_ = false;
    unsigned long long startTick_ = 0;
    std::vector<RunInputAt> inputs_;
    std::vector<bool> taken_;
    size_t nextReplayed_ = 0;
};

} // namespace Korvel::Tumbra
