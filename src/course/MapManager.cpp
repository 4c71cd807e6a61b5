/*
 * Decides which ground is laid out, what is put on it and when it is taken away. ShowNextGround
 * lays out the ground after the named one, while CollisionGroundDepth retires what the local
 * runner has left and turns runners at corners. Handlers find a ground by direction through
 * mapDataList and do nothing when no entry matches. isSpawnItem links item spawning to item use:
 * SelectItem sets it, and using an item, completing one or a reset clears it. The jump flight and
 * the reset are coroutines because both have to wait.
 */
#include "course/MapManager.h"

#include "audio/GlobalSoundManager.h"
#include "audio/KeySound.h"
#include "core/GlobalManagerTable.h"
#include "course/CoinController.h"
#include "course/CourseRunState.h"
#include "course/CourseRunner.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "util/Helper.h"
#include "util/Random.h"

namespace Korvel::Tumbra {

void MapManager::Awake() {
    RegisterEvents();
}

void MapManager::AddEvents() {
    AddEvent<DirectionType>(EventType::ShowNextGround,
                            [this](const DirectionType& d) { OnShowNextGround(d); });
    AddEvent<CollisionGroundDepthData>(
        EventType::CollisionGroundDepth,
        [this](const CollisionGroundDepthData& data) { OnCollisionGroundDepth(data); });
}

// An asset set on the component wins over the shared one. Callers check the result for null before
// reading it.
const GameConfigData* MapManager::Config() const {
    return gameConfigData ? gameConfigData : GameConfigData::Instance();
}

// The list is a function static, so the returned reference stays valid between calls.
const std::vector<MapType>& MapManager::GigantismMapTypes() {
    static const std::vector<MapType> types = {MapType::Bridge, MapType::DeadZone, MapType::OneLine,
                                               MapType::MovingWalk};
    return types;
}

const std::vector<MapType>& MapManager::BridgeMapTypes() {
    static const std::vector<MapType> types = {MapType::Bridge, MapType::DeadZone, MapType::JumpAndBridge,
                                               MapType::ThornAndBridge};
    return types;
}

// The ring runs Right, Up, Left, Down and back to Right. Any other value is logged and answered
// with Right, so the caller still gets a usable direction.
DirectionType MapManager::GetNextDirectionType(DirectionType d) {
    switch (d) {
    case DirectionType::Up:
        return DirectionType::Left;
    case DirectionType::Down:
        return DirectionType::Right;
    case DirectionType::Left:
        return DirectionType::Down;
    case DirectionType::Right:
        return DirectionType::Up;
    default:
        break;
    }
    engine::Log::Error("Failed GetNextDirectionType" + Helper::EnumToString(d));
    return DirectionType::Right;
}

// The exact inverse of GetNextDirectionType on the four real directions: Up leads to Left, and
// Left leads back to Up.
DirectionType MapManager::GetPrevDirectionType(DirectionType d) {
    switch (d) {
    case DirectionType::Up:
        return DirectionType::Right;
    case DirectionType::Down:
        return DirectionType::Left;
    case DirectionType::Left:
        return DirectionType::Up;
    case DirectionType::Right:
        return DirectionType::Down;
    default:
        break;
    }
    engine::Log::Error("Failed GetPrevDirectionType" + Helper::EnumToString(d));
    return DirectionType::Right;
}

Ground* MapManager::GetGround(DirectionType directionType) const {
    for (auto& entry : mapDataList)
        if (entry.directionType == directionType) return entry.ground.Get();
    return nullptr;
}

// The run begins on the Right ground. ItemType::None is passed outright, so an item in effect does
// not influence this stage.
void MapManager::ShowFirstMap() {
    for (auto& entry : mapDataList)
        if (entry.directionType == DirectionType::Right && entry.ground)
            entry.ground->ShowFirstMap(showAnimationDuration, showCellPosX, showCellPosY, ItemType::None,
                                       false);
}

// Takes the direction of the ground being run on and lays out the one after it: Right brings up
// the Up ground. The item is read once at the top, so the coins and the stage choice work from the
// same value.
void MapManager::OnShowNextGround(DirectionType currentDirectionType) {
    ItemType itemType = CourseRunState::ItemInEffect();
    Ground* ground = GetGround(GetNextDirectionType(currentDirectionType));
    if (!ground) return;
    // This return comes before coins, stage and item, so a repeated request cannot roll for them
    // again on a ground already out.
    if (ground->IsShowGroundStage()) {
        engine::Log::Info("Already ground stage show :" + ground->gameObject().name());
        return;
    }
    ShowCoinItem(*ground, itemType);
    // These two items restrict the choice to their own layouts; under any other item the ground
    // picks at random.
    if (itemType == ItemType::Gigantism) {
        ground->StageSelectByMapType(showAnimationDuration, showCellPosX, showCellPosY, itemType,
                                     GigantismMapTypes(), true);
    } else if (itemType == ItemType::Bridge) {
        ground->StageSelectByMapType(showAnimationDuration, showCellPosX, showCellPosY, itemType,
                                     BridgeMapTypes(), true);
    } else {
        ground->RandomStageSelect(showAnimationDuration, showCellPosX, showCellPosY, itemType);
    }
    // A new item is considered only while none is in effect.
    if (itemType == ItemType::None && CourseRunState::IsShowTutorial()) SelectItem(*ground);
}

// No coins appear before the round count reaches 3. Fever time brings fever coins without a roll;
// otherwise a roll decides, and a missing config means no coins.
void MapManager::ShowCoinItem(Ground& ground, ItemType itemType) {
    if (!CourseRunState::IsShowTutorial() || CourseRunState::Rounds() < 3) return;
    CoinController* coins = CoinController::Instance();
    if (!coins) return;
    if (itemType == ItemType::FeverTime) {
        coins->ShowCoin(ground.groundType, CoinType::Fever);
        return;
    }
    const GameConfigData* config = Config();
    int r = Random::Range(0, 100);
    if (config && r <= config->CoinSpawnPercent()) coins->ShowCoin(ground.groundType);
}

// Puts out at most one item until isSpawnItem is cleared. With ItemSpawnPercent at 30, a roll of
// 30 goes on and a roll of 31 stops.
void MapManager::SelectItem(Ground& ground) {
    if (CourseRunState::Rounds() < 3) return;
    const GameConfigData* config = Config();
    if (!config) return;
    int r = Random::Range(0, 100);
    // The roll is drawn before isSpawnItem is tested, so a random number is used up even when an
    // item is already out.
    if (r > config->ItemSpawnPercent() || isSpawnItem) return;
    auto itemType = static_cast<ItemType>(Random::Range(1, static_cast<int>(ItemType::FeverTime) + 1));
    // The debug type replaces the drawn one after the draw, so turning it on does not change how
    // many random numbers are used.
    if (config->IsDebugUseItem()) itemType = config->DebugItemType();
    ground.SpawnItem(itemType);
    isSpawnItem = true;
}

// Runner 0 is the local one, and only its steps hide anything. Still within the stage, it retires
// the row it came from; on a row outside it, it turns and the whole ground goes. Other runners
// only turn, because the local runner may still need the rows they leave.
void MapManager::OnCollisionGroundDepth(const CollisionGroundDepthData& data) {
    Ground* ground = GetGround(data.directionType);
    if (!ground) return;
    bool sameGround = ground->IsContainInStageGround(data.groundDepth.Get());
    if (data.id == 0) {
        if (sameGround) {
            HideGroundDepthInStage(data.prevGroundDepth.Get(), *ground);
        } else {
            if (CourseRunner* runner = CourseRunState::FindRunner(0)) runner->ChangeDirection();
            HideGroundStage(*ground);
        }
    } else if (!sameGround) {
        if (CourseRunner* runner = CourseRunState::FindRunner(data.id)) runner->ChangeDirection();
    }
}

void MapManager::HideGroundDepthInStage(GroundDepth* groundDepth, Ground& ground) {
    ground.Hide(groundDepth, hideCellPosX, hideCellPosY, hideAnimationDuration);
}

// Coins are tracked by ground type apart from the stage, so they have to be hidden along with it.
void MapManager::HideGroundStage(Ground& ground) {
    ground.Hide(hideCellPosX, hideCellPosY, hideAnimationDuration, true);
    HideCoinItem(ground.groundType);
}

void MapManager::HideCoinItem(GroundType groundType) {
    if (CoinController* coins = CoinController::Instance()) coins->HideCoin(groundType);
}

Ground* MapManager::ShowGroundStage(DirectionType directionType, MapType mapType) {
    Ground* ground = GetGround(directionType);
    if (!ground) return nullptr;
    ItemType itemType = CourseRunState::ItemInEffect();
    ground->Show(showAnimationDuration, showCellPosX, showCellPosY, itemType, mapType, false);
    ShowCoinItem(*ground, itemType);
    return ground;
}

void MapManager::ShowGroundStageByJump(DirectionType currentDirectionType, engine::Vec3 playerPosition) {
    StartRoutine([=, this]() { return ShowGroundStageByJumpTask(currentDirectionType, playerPosition); });
}

// The parameters are taken by value, so the coroutine keeps its own copies across the wait.
engine::Task<void> MapManager::ShowGroundStageByJumpTask(DirectionType currentDirectionType,
                                                         engine::Vec3 playerPosition) {
    // The landing ground is always asked for a OneLine stage, before any camera check can end the
    // routine.
    ShowGroundStage(currentDirectionType, MapType::OneLine);
    engine::Camera* cam = engine::Camera::main();
    if (!cam) co_return;
    auto world = [cam](float vx, float vy) { return cam->ViewportToWorldPoint({vx, vy, 0}); };
    // Tells whether the player is already far along the ground's direction on screen. For Right,
    // if viewport 0.7 falls at world x 7, a player at x 8 goes on and one at x 6 does not; Left
    // and Down compare against 0.4 the other way round.
    bool goOn = false;
    switch (currentDirectionType) {
    case DirectionType::Up:
        goOn = world(0, 0.7f).y < playerPosition.y;
        break;
    case DirectionType::Down:
        goOn = world(0, 0.4f).y > playerPosition.y;
        break;
    case DirectionType::Left:
        goOn = world(0.4f, 0).x > playerPosition.x;
        break;
    case DirectionType::Right:
        goOn = world(0.7f, 0).x < playerPosition.x;
        break;
    default:
        break;
    }
    // A player not yet that far ends the routine here, and the next ground is not requested by it.
    if (!goOn) co_return;
    auto wait = engine::WaitSeconds(0.4);
    co_await wait;
    OnShowNextGround(currentDirectionType);
}

// Hides every ground except the one given, together with its coins.
void MapManager::HideGroundStage(DirectionType currentDirectionType) {
    engine::Log::Info("HideGroundStage");
    for (auto& entry : mapDataList) {
        if (entry.directionType == currentDirectionType || !entry.ground) continue;
        entry.ground->Hide(hideCellPosX, hideCellPosY, hideAnimationDuration, false);
        HideCoinItem(entry.ground->groundType);
    }
}

void MapManager::OnUseItem(ItemType itemType) {
    if (itemType == ItemType::FeverTime) {
        ActiveFeverObj(true);
    } else if (itemType == ItemType::Bridge) {
        // Every ground is told, not just the current one, since a stage may already be laid out
        // ahead.
        for (auto& entry : mapDataList)
            if (entry.ground) entry.ground->ShowBridge();
    }
    isSpawnItem = false;
}

// Undoes the fever background and music. The flag is cleared for every item type, which lets
// SelectItem spawn again.
void MapManager::CompleteUseItem(ItemType itemType) {
    if (itemType == ItemType::FeverTime) {
        if (GlobalSoundManager* sound = GlobalManagerTable::SoundManager())
            sound->ChangeBGM(Key::Sound::BGM, true, true);
        ActiveFeverObj(false);
    }
    isSpawnItem = false;
}

void MapManager::HideAllItem() {
    for (auto& entry : mapDataList)
        if (entry.ground) entry.ground->HideItem();
}

void MapManager::ActiveFeverObj(bool isActive) {
    if (feverTimeBGObj) feverTimeBGObj->SetActive(isActive);
}

void MapManager::ResetMap() {
    StartRoutine([this]() { return ResetMapTask(); });
}

// Clears the grounds with zero-length hides and lays out the first map again. The loop suspends at
// the Right entry, so entries listed after it are handled only once that wait ends.
engine::Task<void> MapManager::ResetMapTask() {
    engine::Log::Info("ResetMap");
    for (auto& entry : mapDataList) {
        Ground* ground = entry.ground.Get();
        if (!ground) continue;
        if (entry.directionType != DirectionType::Right) {
            ground->Hide(hideCellPosX, hideCellPosY, 0, false);
            continue;
        }
        if (ground->IsShowGroundStage()) ground->Hide(hideCellPosX, hideCellPosY, 0, false);
        // The ground may be destroyed during the wait. The Ref then reads as null, which ends the
        // wait and is checked again before the ground is used.
        engine::Ref<Ground> watched(ground);
        bool failed = false;
        try {
            // The first map must not be laid out while the old stage is still active, so this
            // waits for the hide to finish.
            auto hidden = engine::WaitUntil([watched] { return !watched || !watched->IsActiveStage(); });
            co_await hidden;
        } catch (const engine::OperationCanceled&) {
            // Cancellation must leave the coroutine; the handler below would otherwise treat it as
            // an ordinary failure if it derives from std::exception.
            throw;
        } catch (const std::exception& e) {
            engine::Log::Warning(std::string("ResetMap wait failed: ") + e.what());
            failed = true;
        }
        if (!watched) continue;
        // After a failed wait the stage may still be out, so it is hidden once more before the
        // first map is shown.
        if (failed) ground->Hide(hideCellPosX, hideCellPosY, 0, false);
        ground->ShowFirstMap(showAnimationDuration, showCellPosX, showCellPosY, ItemType::None, false);
    }
    // Reached only when the loop completes; a cancelled reset leaves the flag as it was.
    isSpawnItem = false;
}

void MapManager::RemapReferences(const engine::CloneMap& map) {
    for (auto& entry : mapDataList)
        map.Apply(entry.ground);
    map.Apply(feverTimeBGObj);
}

} // namespace Korvel::Tumbra
