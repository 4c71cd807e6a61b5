#pragma once
// What the interface shows of the run and asks of it: the scores, the best kept for the player, and
// the start and the reset of a run. The game flow answers; without one in the scene the panels show
// zeros and their buttons only close what they opened.
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/task/Task.h"

namespace Korvel::Tumbra {

class RunControls {
public:
    virtual ~RunControls() = default;
    virtual int32_t CurrentPlayerScore() const = 0;
    virtual int32_t BestPlayerScore() const = 0;
    // The stored best of the run's own record (which also counts the best kept on the device while
    // offline), or nullopt when the run keeps none.
    virtual std::optional<int32_t> RecordedBestScore() const = 0;
    // Begins a run (the title's play button).
    virtual engine::Task<void> StartGame() = 0;
    // Back to the title for a new run; callback runs once the runners and the course are reset.
    virtual engine::Task<void> ResetGame(std::function<void()> callback = {}) = 0;

    // The first active component that implements it, or nullptr.
    static RunControls* Find();
};

} // namespace Korvel::Tumbra
