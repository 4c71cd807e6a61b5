/*
 * Turns the game's events into the course of a run and keeps the state that the course, the
 * runners and the displays read from it. StartUp leads to the title, StartGame opens the run, and
 * a death of the local runner comes back as a GameOver event, from which the run is either
 * continued or reset. Computer runners come from a loop that works only while gameState is Start
 * and its token is live, so each way into a run sets the state and makes a fresh token source
 * before launching it. Item effects hang on a second token source, replaced at each pickup.
 * Routines that wait have to allow for the state having changed by the time they resume.
 */
#include "flow/GameFlowManager.h"

#include <exception>
#include <memory>
#include <string>

#include "audio/GlobalSoundManager.h"
#include "audio/HapticManager.h"
#include "audio/KeySound.h"
#include "cloud/GlobalDataManager.h"
#include "cloud/RankingManager.h"
#include "core/Const.h"
#include "core/GameConfigData.h"
#include "core/GlobalEventManager.h"
#include "core/GlobalManagerTable.h"
#include "core/ManagerTable.h"
#include "core/RunTape.h"
#include "course/CoinController.h"
#include "course/MapManager.h"
#include "course/ObjectPool.h"
#include "engine/log/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/task/Cancellation.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "flow/BestScoreRecord.h"
#include "runners/CameraMover.h"
#include "runners/Player.h"
#include "runners/PlayerManager.h"
#include "ui/KeyPopup.h"
#include "ui/MainPanel.h"
#include "ui/PopupController.h"
#include "ui/TitleLoadPanel.h"
#include "ui/TitlePopup.h"
#include "ui/TouchAlarmPanel.h"
#include "ui/UIManager.h"
#include "util/Helper.h"
#include "util/Utils.h"

namespace Korvel::Tumbra {

// The constructors and the destructor are defined here because the header only forward declares
// CancellationTokenSource, and unique_ptr needs the complete type to delete it.
GameFlowManager::GameFlowManager() = default;
// A copy takes over only the two scene references, which it does not own. Score, rounds, state and
// timers start from the header's defaults, and the token sources cannot be copied, so a copy never
// cancels the original's routines.
GameFlowManager::GameFlowManager(const GameFlowManager& o)
    : engine::Component(o), EventListener(o), gameConfigData(o.gameConfigData),
      bestScoreRecord(o.bestScoreRecord) {}
// Cancels both sources so that routines waiting on their tokens are ended along with the
// component.
GameFlowManager::~GameFlowManager() {
    Helper::CancelAsyncSafe(spawnAILogicCts);
    Helper::CancelAsyncSafe(startItemDurationCor);
}

void GameFlowManager::Awake() {
    RegisterEvents();
}

void GameFlowManager::Start() {
    StartRoutine([this] { return StartUp(); });
}

void GameFlowManager::AddEvents() {
    AddEvent<::Korvel::Tumbra::ItemType>(EventType::UseItemSKill,
                                         [this](const ::Korvel::Tumbra::ItemType& t) { OnUseItemSkill(t); });
    AddEvent<DeadPlayerData>(EventType::DeadPlayer, [this](const DeadPlayerData& d) { OnDeadPlayer(d.id); });
    AddEvent<UseItemData>(EventType::UseItem, [this](const UseItemData& d) { OnUseItem(d.itemType); });
    AddEvent(EventType::ShowNextGround, [] {});
    AddEvent(EventType::GetCoin, [this] { OnGetCoin(); });
    AddEvent(EventType::GameOver, [this] { OnGameOver(); });
    AddEvent(EventType::ContinueGame, [this] { OnContinueGame(); });
    AddEvent(EventType::RestartGame, [this] { OnRestartGame(); });
    AddEvent(EventType::ShowTutorial, [this] { OnShowTutorial(); });
    AddEvent(EventType::EndTutorial, [this] { OnEndTutorial(); });
}

namespace {
// Null when the UI manager or the panel is missing, so callers check it before each use and the
// rules of the run work without a display.
MainPanel* Display() {
    UIManager* ui = ManagerTable::UIManager();
    return ui ? ui->GetPanel<MainPanel>() : nullptr;
}
void PlayCurtain(TitleLoadPanel::ProgressType progress) {
    UIManager* ui = ManagerTable::UIManager();
    if (TitleLoadPanel* curtain = ui ? ui->GetPanel<TitleLoadPanel>() : nullptr)
        curtain->PlayTitleAnimation(progress);
}
void OpenPopup(const char* name, const PopupController::ValuePairs& values = {}) {
    if (PopupController* popups = ManagerTable::PopupController()) popups->OpenPopUp(name, values);
}
} // namespace

int32_t GameFlowManager::StoredBestScore() const {
    return bestScoreRecord ? bestScoreRecord->StoredBestScore() : 0;
}

// Unlike StoredBestScore, this keeps "no record at all" (nullopt) apart from "a record that holds
// 0".
std::optional<int32_t> GameFlowManager::RecordedBestScore() const {
    if (!bestScoreRecord) return std::nullopt;
    return bestScoreRecord->StoredBestScore();
}

void GameFlowManager::SwitchFeverBackgroundOff() {
    if (MapManager* map = ManagerTable::MapManager())
        if (map->feverTimeBGObj) map->feverTimeBGObj->SetActive(false);
}

// Brings the scene to the title: curtain, first ground, close camera, music, then the title popup.
// The stored best is read only after three frames, so whatever provides it has to be in place by
// then.
engine::Task<void> GameFlowManager::StartUp() {
    if (HapticManager* haptic = HapticManager::Instance()) {
        const GlobalDataManager* data = GlobalManagerTable::DataManager();
        // A stored value of 0 means haptics are on; they are also on when there is no data manager
        // to ask.
        haptic->SetActiveHaptic(!data || data->ActivateHaptic() == 0);
    }
    PlayCurtain(TitleLoadPanel::ProgressType::LoadingIdle);
    for (int i = 0; i < 3; ++i) {
        auto frame = engine::NextFrame();
        co_await frame;
    }
    bestPlayerScore = StoredBestScore();
    if (MapManager* map = ManagerTable::MapManager()) map->ShowFirstMap();
    if (CameraMover* mover = CameraMover::OnMainCamera()) mover->FocusPlayer(false);
    gameState = GameState::Ready;
    if (auto* sound = GlobalManagerTable::SoundManager()) sound->ChangeBGM(Key::Sound::BGM, true, true);
    // This waits in game time, so a time scale of 0 would hold the title back.
    auto wait = engine::WaitSeconds(TitleDelay);
    co_await wait;
    PlayCurtain(TitleLoadPanel::ProgressType::LoadingEnd);
    OpenPopup(Key::Popup::Title);
}

// A config set on the component wins over the shared instance. The result can still be null, and
// callers fall back to zero values or skip the step.
GameConfigData* GameFlowManager::Config() const {
    return gameConfigData ? gameConfigData : GameConfigData::Instance();
}

Player* GameFlowManager::LocalPlayer() const {
    PlayerManager* manager = ManagerTable::PlayerManager();
    return manager ? manager->GetLocalPlayer() : nullptr;
}

// Up and Down act on the x axis, Left and Right on the y axis. With a configured gravity of 10, Up
// gives (10, 0), Down (-10, 0), Left (0, 10) and Right (0, -10). Without a config the strength is
// 0 whatever the direction.
engine::Vec2 GameFlowManager::GetGravity(DirectionType directionType) const {
    const GameConfigData* config = Config();
    const float g = config ? config->Gravity() : 0.0f;
    switch (directionType) {
    case DirectionType::Up:
        return {g, 0};
    case DirectionType::Down:
        return {-g, 0};
    case DirectionType::Left:
        return {0, g};
    case DirectionType::Right:
        return {0, -g};
    default:
        engine::Log::Error("failed GetGravity " + Helper::EnumToString(directionType));
        return {};
    }
}

// Counts one round, then adjusts what depends on the count. The count and depth rise even without
// a config; only the speed change is skipped then.
void GameFlowManager::UpdateRound() {
    ++userRoundCount;
    if (userRoundCount >= Const::ShowMeImageRoundCount)
        if (Player* local = LocalPlayer()) local->HideMeImage();
    // Depth rises at rounds 4, 8, 12 and so on. It multiplies the number of computer runners in
    // SpawnAILogic, so with depth starting at 0 none are wanted during the first three rounds.
    if (userRoundCount % 4 == 0) ++depth;
    const GameConfigData* config = Config();
    if (!config) return;
    const GameLevelData* step = nullptr;
    // The last entry below the current round wins, so the table has to be sorted by rising
    // roundCount. The comparison is strict: with entries at 0, 5 and 10, round 5 still selects the
    // entry at 0, and round 6 selects the one at 5.
    for (const GameLevelData& level : config->GameLevelDataArray())
        if (level.roundCount < userRoundCount) step = &level;
    // An entry with roundCount 0 stands for the starting speed and is not applied here, so the
    // runners keep the speed they have until a later entry is reached.
    if (step && step->roundCount != 0)
        if (PlayerManager* manager = ManagerTable::PlayerManager())
            manager->UpdatePlayerSpeed(step->playerSpeed);
}

engine::Task<void> GameFlowManager::StartGame() {
    RunTape::Current().Note(RunInput::Start);
    // Whatever the course went through before, every run begins alike: the runner on its start at
    // rest, and the physics made anew, so the run plays as it would from a fresh scene.
    if (Player* local = LocalPlayer()) local->PlaceAtStart();
    if (ObjectPool* pool = ObjectPool::Instance()) pool->RestoreAsInAFreshScene();
    if (auto* physics = engine::World::Current().Find<engine::PhysicsWorld>()) physics->Rebuild(false);
    currentSpawnAICount = 0;
    PlayCurtain(TitleLoadPanel::ProgressType::GameStart);
    // The camera move can outlast this component. The reference is checked after the wait, before
    // any member is touched again.
    engine::Ref<GameFlowManager> self(this);
    if (CameraMover* mover = CameraMover::OnMainCamera()) {
        engine::Task<void> move = mover->FocusGameView();
        co_await move;
    }
    if (!self) co_return;
    // The state has to be Start before the spawn loop is launched, as the loop tests it first and
    // would otherwise end at once. The token source comes before the launch too, because
    // LaunchSpawnProcess does nothing without a live one.
    gameState = GameState::Start;
    Helper::CreateCancellationTokenSourceSafe(spawnAILogicCts);
    LaunchSpawnProcess();
    if (Player* local = LocalPlayer()) local->GameStart(userRoundCount);
    if (auto* bus = ManagerTable::EventManager()) bus->PostNotification(EventType::StartGame, this);
}

engine::Task<void> GameFlowManager::ResetGame(std::function<void()> callback) {
    // The run is over: it is kept as it stands before anything of it is cleared.
    RunTape::Current().ExpectNewRun();
    currentSpawnAICount = 0;
    PlayerManager* manager = ManagerTable::PlayerManager();
    if (manager) manager->Reset();
    if (MapManager* map = ManagerTable::MapManager()) map->ResetMap();
    isFirstAchieveBestScore = false;
    // The best score is left out on purpose of this line's reset: OnGetCoin has already raised
    // bestPlayerScore during the run, and SaveBestScore below still needs it.
    userRoundCount = depth = currentPlayerScore = 0;
    isRefreshDepth = false;
    itemType = ItemType::None;
    gameState = GameState::Start;
    engine::Ref<GameFlowManager> self(this);
    {
        // Saving comes before bestPlayerScore is read back. The other way round, the run's new
        // best would be overwritten by the old stored value and never sent.
        engine::Task<void> save = SaveBestScore();
        co_await save;
    }
    if (!self) co_return;
    bestPlayerScore = StoredBestScore();
    if (auto* bus = ManagerTable::EventManager()) bus->PostNotification(EventType::ResetGame, this);
    if (CameraMover* mover = CameraMover::OnMainCamera()) mover->FocusPlayer(false);
    if (callback) callback();
    if (UIManager* ui = ManagerTable::UIManager())
        if (TitleLoadPanel* curtain = ui->OpenPanel<TitleLoadPanel>())
            curtain->PlayTitleAnimation(TitleLoadPanel::ProgressType::Restart);
    // Real time, so the title returns even if the time scale is 0.
    auto wait = engine::WaitRealSeconds(ResetTitleDelay);
    co_await wait;
    if (!self) co_return;
    if (Player* local = LocalPlayer()) local->ShowStandAnimation();
    OpenPopup(Key::Popup::Title, {{TitlePopup::IsReStart, true}});
}

engine::Task<void> GameFlowManager::SaveBestScore() {
    const int32_t stored = StoredBestScore();
    const int32_t best = bestPlayerScore > stored ? bestPlayerScore : stored;
    // Nothing is written when the stored best already stands. Stored 55 with a run best of 40
    // gives 55 and returns; stored 40 with 55 saves 55; stored 0 with 0 still saves 0, which gives
    // a fresh record its first value.
    if (!bestScoreRecord || (best == stored && stored > 0)) co_return;
    // The callbacks may come after this routine has gone; they only touch the shared flag.
    auto done = std::make_shared<bool>(false);
    bestScoreRecord->SaveBestScore(
        best, [done] { *done = true; },
        [done](const std::string& error) {
            engine::Log::Error("Failed update best score " + error);
            *done = true;
        });
    // Both callbacks set the flag, so a failed save ends the wait as well and ResetGame goes on to
    // the title.
    auto saved = engine::WaitUntil([done] { return *done; });
    co_await saved;
}

// Starts the loop on the current token source, and does nothing if that is missing or disposed.
// Callers create a new source first, since a cancelled one would end the loop at its first wait.
void GameFlowManager::LaunchSpawnProcess() {
    if (!spawnAILogicCts || spawnAILogicCts->IsDisposed()) return;
    engine::CancellationToken token = spawnAILogicCts->Token();
    StartRoutine([this, token] { return SpawnAILogic(token); });
}

// Tops the course up to the wanted number of computer runners, pausing between passes, until the
// state leaves Start or the token is cancelled. Cancellation is the normal end and is silent;
// another standard exception is logged and also ends the loop, which then stays down until the
// next launch.
engine::Task<void> GameFlowManager::SpawnAILogic(engine::CancellationToken token) {
    try {
        while (gameState == GameState::Start) {
            // No runners are brought in during fever time. The loop looks again each frame, so
            // spawning resumes soon after the item ends.
            if (itemType == ItemType::FeverTime) {
                auto frame = engine::NextFrame(token);
                co_await frame;
                continue;
            }
            GameConfigData* config = Config();
            if (!config) break;
            int wanted = 0;
            if (userRoundCount > 4 * config->RoundCount) {
                // Past four times RoundCount the number grows by AiCountByRound instead, counted
                // from depth 1 again. With a RoundCount of 5, depth is 5 at round 20; the first
                // pass at round 21 sets it to 1, and round 24 makes it 2. The flag keeps this to
                // once a run, or depth could never grow again.
                if (!isRefreshDepth) {
                    depth = 1;
                    isRefreshDepth = true;
                }
                wanted = config->AiCountByRound * depth;
            } else {
                wanted = config->AICount * depth;
            }
            currentSpawnAICount = wanted;
            PlayerManager* manager = ManagerTable::PlayerManager();
            const int alive = manager ? manager->GetAliveAICount() : 0;
            // Only the shortfall is spawned: with 4 wanted and 3 alive, one runner joins. If more
            // are alive than wanted, none are removed.
            if (manager && wanted > alive && itemType != ItemType::FeverTime) {
                // Round 35 still uses the configured delay; the short pause begins at round 36.
                const float pause = userRoundCount > FastSpawnRound ? FastSpawnPause : config->AISpawnDelay();
                engine::Task<void> batch = manager->SpawnAIAsync(wanted - alive, pause, *spawnAILogicCts);
                co_await batch;
            }
            auto wait = engine::WaitSeconds(SpawnLoopPause, token);
            co_await wait;
        }
    } catch (const engine::OperationCanceled&) {
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
    }
}

// Each coin is worth one point. The best score follows as soon as it is passed, but only in
// memory; ResetGame is what saves it.
void GameFlowManager::OnGetCoin() {
    ++currentPlayerScore;
    if (auto* sound = GlobalManagerTable::SoundManager())
        sound->PlaySFX(Key::Sound::GetCoin, 1, false,
                       itemType == ItemType::FeverTime ? FeverCoinVolume : CoinVolume);
    MainPanel* display = Display();
    if (display) display->UpdateScoreUI(std::to_string(currentPlayerScore));
    if (bestPlayerScore < currentPlayerScore) {
        bestPlayerScore = currentPlayerScore;
        // The flag is passed before it is set, so the display can tell the first new best of a run
        // from later ones. With a best of 10, the 11th coin passes false and the 12th passes true.
        if (display) display->UpdateBestScore(std::to_string(bestPlayerScore), isFirstAchieveBestScore);
        isFirstAchieveBestScore = true;
    }
}

void GameFlowManager::OnUseItem(::Korvel::Tumbra::ItemType type) {
    // Set before the effects below, since the spawn loop and the coin volume read it. From here on
    // a fever stops new computer runners.
    itemType = type;
    GameConfigData* config = Config();
    const float duration = config ? config->GetItemDuration(type) : 0.0f;
    MapManager* map = ManagerTable::MapManager();
    PlayerManager* manager = ManagerTable::PlayerManager();
    auto* sound = GlobalManagerTable::SoundManager();
    switch (type) {
    case ItemType::FeverTime:
        if (sound) sound->ChangeBGM(Key::Sound::FeverBGM, true, true);
        if (map) map->OnUseItem(type);
        if (manager) manager->AllKillAI();
        break;
    case ItemType::Bridge:
        if (map) map->OnUseItem(type);
        break;
    case ItemType::Gigantism:
        if (Player* local = LocalPlayer()) local->OnUseItem(type);
        break;
    default:
        break;
    }
    if (sound) sound->PlaySFX(Key::Sound::GetItem, 1, false, 1);
    if (MainPanel* display = Display()) display->UseItem(type, duration);
    // The earlier item's timer is cancelled before the new one starts. Left running, it would set
    // itemType back to None in the middle of the new item.
    StopItemTimer();
    startItemDurationCor = std::make_unique<engine::CancellationTokenSource>();
    engine::CancellationToken token = startItemDurationCor->Token();
    StartRoutine([this, type, duration, token] { return StartItemDuration(type, duration, token); });
}

engine::Task<void> GameFlowManager::StartItemDuration(::Korvel::Tumbra::ItemType type, float duration,
                                                      engine::CancellationToken token) {
    try {
        auto wait = engine::WaitSeconds(duration, token);
        co_await wait;
    } catch (const engine::OperationCanceled&) {
        // A cancelled timer leaves itemType and the effects alone, so whoever cancels it has to
        // deal with them. Only a timer that runs its full time completes the item.
        co_return;
    }
    itemType = ItemType::None;
    if (Player* local = LocalPlayer()) local->CompleteUseItem(type);
    if (MapManager* map = ManagerTable::MapManager()) map->CompleteUseItem(type);
}

void GameFlowManager::StopItemTimer() {
    Helper::CancelAsyncSafe(startItemDurationCor);
    startItemDurationCor.reset();
}

void GameFlowManager::OnUseItemSkill(::Korvel::Tumbra::ItemType type) {
    if (type != ItemType::Gigantism) return;
    if (PlayerManager* manager = ManagerTable::PlayerManager()) manager->AllDeadAI();
}

// Handles a death report for any runner. Repeated reports are dropped, a computer runner is just
// removed, and only the local runner's first death goes on to end the run.
void GameFlowManager::OnDeadPlayer(int32_t id) {
    PlayerManager* manager = ManagerTable::PlayerManager();
    BasePlayer* runner = manager ? manager->GetPlayer(id) : nullptr;
    if (!runner && manager && manager->IsDeadAI(id)) {
        // Two hazards in one physics step report the same death twice; the first one counted.
        engine::Log::Info("Player already dead " + std::to_string(id));
        return;
    }
    if (!runner) {
        Utils::MakeLog(Utils::LogCategory::ERROR,
                       "Player is null" + gameObject().name() + " (Korvel.Tumbra.GameFlowManager)");
        return;
    }
    if (id == Const::PlayerId && !runner->CanDie()) {
        // Each hazard the dying runner touches reports the death; the first one ended the run.
        engine::Log::Info("Player already dead " + std::to_string(id));
        return;
    }
    // The death routine runs on its own and is not awaited, so the removal or the game over below
    // follows without waiting for it to finish.
    runner->OnDeadPlayer().Forget();
    if (id != Const::PlayerId) {
        manager->RemoveAI(id);
        return;
    }
    if (auto* sound = GlobalManagerTable::SoundManager()) sound->PlaySFX(Key::Sound::Die, 1, false, 1);
    if (HapticManager* haptic = HapticManager::Instance()) haptic->Vibrate(engine::HapticPreset::RigidImpact);
    if (CameraMover* camera = CameraMover::OnMainCamera()) camera->Shake();
    // OnGameOver is reached through the bus, so other listeners learn of the end of the run by the
    // same event.
    if (auto* bus = ManagerTable::EventManager()) bus->PostNotification(EventType::GameOver, this);
}

void GameFlowManager::OnGameOver() {
    // A run that beats the player's record of the day is submitted to the ranking by the run keeper,
    // which holds the run's record.
    if (MainPanel* display = Display()) display->ActiveItemObj(false);
    // Leaving Start also makes the spawn loop stop at its next check. The loop is cancelled before
    // AllKillAI so that it does not fill the course again.
    gameState = GameState::End;
    StopItemTimer();
    if (auto* sound = GlobalManagerTable::SoundManager()) sound->ChangeBGM(Key::Sound::BGM, true, true);
    Helper::CancelAsyncSafe(spawnAILogicCts);
    if (CoinController* coins = CoinController::Instance()) coins->DisableAllCoin();
    MapManager* map = ManagerTable::MapManager();
    if (map) map->HideAllItem();
    if (PlayerManager* manager = ManagerTable::PlayerManager()) manager->AllKillAI();
    // The item timer was cancelled above and will not complete the fever, so its background is
    // switched off here. itemType keeps its value until a continue or a reset clears it.
    if (map && map->feverTimeBGObj) map->feverTimeBGObj->SetActive(false);
    StartRoutine([this] { return OpenResultLater(); });
}

engine::Task<void> GameFlowManager::OpenResultLater() {
    auto wait = engine::WaitSeconds(ResultDelay);
    co_await wait;
    OpenPopup(Key::Popup::Result);
}

// Clears the course and the runners but keeps the score, the rounds and the depth, unlike
// ResetGame. The state goes to Ready, so nothing spawns until the restart tap arrives in
// OnRestartGame.
void GameFlowManager::OnContinueGame() {
    RunTape::Current().Note(RunInput::Continue);
    StopItemTimer();
    engine::Log::Info("OnContinueGame");
    itemType = ItemType::None;
    gameState = GameState::Ready;
    SwitchFeverBackgroundOff();
    if (MapManager* map = ManagerTable::MapManager()) map->ResetMap();
    if (PlayerManager* manager = ManagerTable::PlayerManager()) manager->Reset();
    StartRoutine([this] { return StandAfter(ContinueStandDelay); });
}

engine::Task<void> GameFlowManager::StandAfter(float realSeconds) {
    auto wait = engine::WaitRealSeconds(realSeconds);
    co_await wait;
    if (Player* local = LocalPlayer()) local->ShowStandAnimation();
}

void GameFlowManager::OnRestartGame() {
    RunTape::Current().Note(RunInput::Touch);
    engine::Log::Info("OnRestartGAme");
    gameState = GameState::Start;
    // The kept round count is handed over, so a continued run goes on from where it ended rather
    // than from round 0.
    if (Player* local = LocalPlayer()) local->GameStart(userRoundCount);
    StopItemTimer();
    SwitchFeverBackgroundOff();
    // The game over cancelled the old source, so a new one is needed. Its token also covers the
    // delay: a second death within the three seconds cancels SpawnAfter, and no loop is launched.
    Helper::CreateCancellationTokenSourceSafe(spawnAILogicCts);
    engine::CancellationToken token = spawnAILogicCts->Token();
    StartRoutine([this, token] { return SpawnAfter(RestartSpawnDelay, token); });
}

engine::Task<void> GameFlowManager::SpawnAfter(float realSeconds, engine::CancellationToken token) {
    try {
        auto wait = engine::WaitRealSeconds(realSeconds, token);
        co_await wait;
    } catch (const engine::OperationCanceled&) {
        co_return; // the run ended again before the computer runners came back
    }
    LaunchSpawnProcess();
}

void GameFlowManager::OnShowTutorial() {
    // Stops game time, and with it the item timer and the spawn pauses; waits in real time go on.
    // OnEndTutorial has to set the scale back to 1.
    engine::Time::SetTimeScale(0);
    if (UIManager* ui = ManagerTable::UIManager())
        ui->OpenPanel<TouchAlarmPanel>(TouchAlarmPanel::Data{true});
}

void GameFlowManager::OnEndTutorial() {
    RunTape::Current().Note(RunInput::Touch);
    // Time runs again before the jump the tutorial asked for is made.
    engine::Time::SetTimeScale(1);
    if (GlobalDataManager* data = GlobalManagerTable::DataManager()) data->SetIsShowTutorial(true);
    if (UIManager* ui = ManagerTable::UIManager()) ui->ClosePanel<TouchAlarmPanel>();
    if (Player* local = LocalPlayer()) local->Jump();
}

} // namespace Korvel::Tumbra
