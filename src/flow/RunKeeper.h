#pragma once
// Keeps every run of the session as a record that replays: the seed and inputs from the run's tape,
// what came of it from the bus and the game flow. A run that ends (Home, or the end of the session)
// goes to the record file asked for (--record) and among the last runs kept in the user data folder,
// the window's runs included. At each game over of a run that beats the player's record of the day,
// the run so far is submitted to the ranking as a record, for a verifier to replay.
#include <cstdint>
#include <filesystem>
#include <functional>

#include "core/EventListener.h"
#include "engine/scene/Component.h"
#include "flow/RunRecord.h"

namespace Korvel::Tumbra {

class RunKeeper : public engine::Component, public EventListener {
    TUMBRA_COMPONENT(RunKeeper)
public:
    static constexpr int KeptRuns = 20;

    // Where each finished run is added, one record a line; none: no file.
    std::filesystem::path recordFile;
    // The folder of the last runs; none: nothing is kept.
    std::filesystem::path keptFolder;
    // Told of each finished run, after it was written.
    std::function<void(const RunRecord&)> onRecord;

    RunKeeper() = default;
    RunKeeper(const RunKeeper& o) : engine::Component(o), EventListener(o) {}
    ~RunKeeper() override;

    void Awake() override;
    // The session ends: the run on the course, if it was started, is kept as it stands.
    void FinishSession();
    int Written() const { return written_; }
    // What has come of the run on the course so far.
    RunResult ResultSoFar() const;

protected:
    void AddEvents() override;

private:
    void RunBegan();
    void RunEnding();
    void SubmitIfBest();
    void Keep(const RunRecord& record);

    RunRecord current_;
    int32_t aiAtStart_ = 0;
    int written_ = 0;
};

} // namespace Korvel::Tumbra
