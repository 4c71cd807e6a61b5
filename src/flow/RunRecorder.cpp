/*
 * Subscribes one handler to each event type and turns the calls into session figures. Handlers
 * count every event by name, and some also raise totals or touch the run in progress. That run is
 * the last entry of the list, from StartGame until ResetGame marks it ended. Scores and rounds are
 * not in the events, so they are read from the game flow at each game over and in each frame of
 * play.
 */
#include "flow/RunRecorder.h"

#include <algorithm>

#include "core/ManagerTable.h"
#include "engine/scene/SceneManager.h"
#include "flow/GameFlowManager.h"
#include "runners/AIBehaviour.h"
#include "runners/PlayerManager.h"
#include "util/Helper.h"

namespace Korvel::Tumbra {

void RunRecorder::AddEvents() {
    // Relies on the enum running without gaps from 0 to EndTutorial; a type placed after
    // EndTutorial would not be counted.
    for (int t = 0; t <= static_cast<int>(EventType::EndTutorial); ++t) {
        const auto type = static_cast<EventType>(t);
        switch (type) {
        case EventType::UseItem:
            AddEvent<UseItemData>(type, [this](const UseItemData& d) {
                Count(EventType::UseItem);
                ++items_[Helper::EnumToString(d.itemType)];
            });
            break;
        case EventType::StartGame:
            AddEvent(type, [this] {
                Count(EventType::StartGame);
                // Opens a new run at the back of the list; coins and continues go to it from here
                // on.
                runs_.push_back({});
            });
            break;
        case EventType::GetCoin:
            AddEvent(type, [this] {
                Count(EventType::GetCoin);
                ++coins_;
                if (Run* run = Current()) ++run->coins;
            });
            break;
        case EventType::GameOver:
            AddEvent(type, [this] {
                Count(EventType::GameOver);
                ++deaths_;
                // Taken here too, because LateUpdate reads the flow only while its state is Start.
                TakeFlowFigures();
            });
            break;
        case EventType::ContinueGame:
            AddEvent(type, [this] {
                Count(EventType::ContinueGame);
                ++continues_;
                if (Run* run = Current()) ++run->continues;
            });
            break;
        case EventType::ResetGame:
            AddEvent(type, [this] {
                Count(EventType::ResetGame);
                if (Run* run = Current()) run->ended = true;
            });
            break;
        default:
            AddEvent(type, [this, type] { Count(type); });
            break;
        }
    }
}

void RunRecorder::Count(EventType type) {
    ++events_[Helper::EnumToString(type)];
}

RunRecorder::Run* RunRecorder::Current() {
    // Null before the first StartGame and after a reset; a coin event then raises the session's
    // total but no run's.
    return runs_.empty() || runs_.back().ended ? nullptr : &runs_.back();
}

void RunRecorder::TakeFlowFigures() {
    const GameFlowManager* flow = ManagerTable::GameFlowManager();
    if (!flow) return;
    // The session's maxima grow even when no run is open.
    bestScore_ = std::max(bestScore_, flow->BestPlayerScore());
    maxRound_ = std::max(maxRound_, flow->UserRoundCount());
    if (Run* run = Current()) {
        // Only growing: a reset zeroes the flow's counters a little before it posts ResetGame.
        run->score = std::max(run->score, flow->CurrentPlayerScore());
        run->rounds = std::max(run->rounds, flow->UserRoundCount());
    }
}

void RunRecorder::LateUpdate() {
    // A reset clears the flow's counters before it posts ResetGame; the figures were taken at the
    // run's last game over and are kept from every frame while it is on.
    const GameFlowManager* flow = ManagerTable::GameFlowManager();
    if (flow && flow->GameState() == GameState::Start) TakeFlowFigures();
    // Sampled once a frame, so a peak that comes and goes between two samples is not seen.
    if (const PlayerManager* manager = ManagerTable::PlayerManager())
        aiMaxAlive_ = std::max(aiMaxAlive_, static_cast<int>(manager->GetAliveAICount()));
}

int RunRecorder::AISpawned() const {
    const PlayerManager* manager = ManagerTable::PlayerManager();
    return manager ? manager->SpawnedAICount() : 0;
}

int RunRecorder::AIJumps() const {
    int jumps = 0;
    // Spawn leaves a runner's jump count alone, so a reused runner adds the jumps of all its
    // lives.
    for (const AIBehaviour* ai : engine::SceneManager::Instance().FindObjectsOfType<AIBehaviour>(true))
        jumps += ai->JumpCount();
    return jumps;
}

} // namespace Korvel::Tumbra
