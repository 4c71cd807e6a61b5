#pragma once
// Keeps the figures of a session for the run report (--report): the runs with their scores, coins and
// rounds, deaths and continues, the items taken, the computer runners, and every event of the bus by
// type. It only listens and reads; the game never depends on it.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/EventListener.h"
#include "core/EventType.h"
#include "engine/scene/Component.h"

namespace Korvel::Tumbra {

class RunRecorder : public engine::Component, public EventListener {
    TUMBRA_COMPONENT(RunRecorder)
public:
    struct Run {
        int32_t score = 0; // the game flow's score when the run last ended (or now, while it lasts)
        int32_t coins = 0; // coins collected in the run, counted from the events
        int32_t rounds = 0;
        int32_t continues = 0;
        bool ended = false; // reset to the title (a run still on when the session ends is not)
    };

    const std::vector<Run>& Runs() const { return runs_; }
    const std::map<std::string, int>& Events() const { return events_; }
    const std::map<std::string, int>& Items() const { return items_; }
    int Deaths() const { return deaths_; }
    int Continues() const { return continues_; }
    int Coins() const { return coins_; }
    int MaxRound() const { return maxRound_; }
    int AIMaxAlive() const { return aiMaxAlive_; }
    int BestScore() const { return bestScore_; }
    // Computer runners brought in, and the jumps they made, over the session.
    int AISpawned() const;
    int AIJumps() const;

    void Awake() override { RegisterEvents(); }
    void LateUpdate() override;

protected:
    void AddEvents() override;

private:
    void Count(EventType type);
    Run* Current();
    void TakeFlowFigures();

    std::vector<Run> runs_;
    std::map<std::string, int> events_;
    std::map<std::string, int> items_;
    int deaths_ = 0, continues_ = 0, coins_ = 0, maxRound_ = 0, aiMaxAlive_ = 0, bestScore_ = 0;
};

} // namespace Korvel::Tumbra
