#pragma once
// Drives a run: counts rounds and raises the running speed, keeps the score, applies the items and
// their timers, brings computer runners onto the course, reacts to deaths and ends the run. It also
// owns the rule that turns a course direction into a gravity vector.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/Enums.h"
#include "core/EventListener.h"
#include "course/CourseRunState.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/task/Task.h"
#include "runners/RunnerFlow.h"
#include "ui/RunControls.h"

namespace engine {
class CancellationTokenSource;
}

namespace Korvel::Tumbra {

class BestScoreRecord;
class GameConfigData;
class Player;

class GameFlowManager : public engine::Component,
                        public EventListener,
                        public CourseRunState,
                        public RunnerFlow,
                        public RunControls {
    TUMBRA_COMPONENT(GameFlowManager)
public:
    // Above this round the spawn pause between two runners of a batch is short.
    static constexpr int FastSpawnRound = 35;
    static constexpr float FastSpawnPause = 0.1f;
    static constexpr float SpawnLoopPause = 2.0f;
    static constexpr float CoinVolume = 0.3f;
    static constexpr float FeverCoinVolume = 0.1f;
    // Real time between a reset and the title popup's return.
    static constexpr float ResetTitleDelay = 0.3f;
    // Game time between the start-up's ready scene and the title popup: the first ground is laid at
    // once, so the curtain only lets its logo settle before it fades.
    static constexpr float TitleDelay = 0.3f;
    // Game time between a game over and the result popup.
    static constexpr float ResultDelay = 1.0f;
    // Real time between a continue and the local runner standing again.
    static constexpr float ContinueStandDelay = 0.1f;
    // Real time between the restart tap and computer runners coming back.
    static constexpr float RestartSpawnDelay = 3.0f;

    GameFlowManager();
    GameFlowManager(const GameFlowManager& o);
    ~GameFlowManager() override;

    GameConfigData* gameConfigData = nullptr;
    // The stored best score; none reads 0 and saves nothing (set in the scene).
    BestScoreRecord* bestScoreRecord = nullptr;

    int32_t UserRoundCount() const override { return userRoundCount; }
    ::Korvel::Tumbra::ItemType ItemType() const { return itemType; }
    ::Korvel::Tumbra::ItemType CurrentItemType() const override { return itemType; }
    int32_t CurrentPlayerScore() const override { return currentPlayerScore; }
    bool IsFirstAchieveBestScore() const { return isFirstAchieveBestScore; }
    int32_t BestPlayerScore() const override { return bestPlayerScore; }
    std::optional<int32_t> RecordedBestScore() const override;
    ::Korvel::Tumbra::GameState GameState() const { return gameState; }
    int32_t CurrentSpawnAICount() const { return currentSpawnAICount; }

    // Zero vector, with an error line, for a direction outside the four.
    engine::Vec2 GetGravity(DirectionType directionType) const override;
    void UpdateRound() override;
    // Begins a run (the title's play button); the camera move is awaited when a camera mover exists.
    engine::Task<void> StartGame() override;
    // Back to the title for a new run (the result popup's home button); callback runs once the
    // runners and the course are reset, before the title reopens.
    engine::Task<void> ResetGame(std::function<void()> callback = {}) override;

    void Awake() override;
    void Start() override;

protected:
    void AddEvents() override;

private:
    void OnUseItemSkill(::Korvel::Tumbra::ItemType type);
    void OnDeadPlayer(int32_t id);
    void OnUseItem(::Korvel::Tumbra::ItemType type);
    void OnGetCoin();
    void OnGameOver();
    void OnContinueGame();
    void OnRestartGame();
    void OnShowTutorial();
    void OnEndTutorial();

    engine::Task<void> StartUp();
    engine::Task<void> OpenResultLater();
    engine::Task<void> StandAfter(float realSeconds);
    engine::Task<void> SpawnAfter(float realSeconds, engine::CancellationToken token);
    // Writes the run's best when it beats the stored one (and the stored one when it is 0 or less),
    // and waits for the save to report; a failure is logged and ends the wait.
    engine::Task<void> SaveBestScore();
    int32_t StoredBestScore() const;
    void SwitchFeverBackgroundOff();

    engine::Task<void> SpawnAILogic(engine::CancellationToken token);
    engine::Task<void> StartItemDuration(::Korvel::Tumbra::ItemType type, float duration,
                                         engine::CancellationToken token);
    void StopItemTimer();
    void LaunchSpawnProcess();
    Player* LocalPlayer() const;
    GameConfigData* Config() const;

    ::Korvel::Tumbra::ItemType itemType = ::Korvel::Tumbra::ItemType::None;
    ::Korvel::Tumbra::GameState gameState = ::Korvel::Tumbra::GameState::Ready;
    int32_t userRoundCount = 0;
    std::unique_ptr<engine::CancellationTokenSource> spawnAILogicCts;
    std::unique_ptr<engine::CancellationTokenSource> startItemDurationCor;
    int32_t currentPlayerScore = 0;
    int32_t bestPlayerScore = 0;
    bool isFirstAchieveBestScore = false;
    int32_t currentSpawnAICount = 0;
    int32_t depth = 0;
    bool isRefreshDepth = false;
};

} // namespace Korvel::Tumbra
