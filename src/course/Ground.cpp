/*
 * Picks one of a ground's alternative stages, shows it and later takes it away again. The
 * selection methods differ only in how they choose a stage; each passes its choice to Select,
 * which shows the stage and stores its position in activateGroundStageIndex. Hiding, bridges, pads
 * and thorns then reach the stage through that index, so they act on the last stage selected. The
 * item and the next-ground trigger belong to the ground itself and are switched here beside the
 * stage.
 */
#include "course/Ground.h"

#include <algorithm>

#include "core/ManagerTable.h"
#include "core/RunTape.h"
#include "course/CourseRunState.h"
#include "course/MapManager.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "util/Helper.h"
#include "util/Random.h"

namespace Korvel::Tumbra {

// The index starts at 0 and hiding does not reset it, so this returns a stage even before the
// first selection and after a hide. Callers that need a stage that is out must check IsActiveStage
// or isShowGroundStage.
GroundStage* Ground::SelectedGroundStage() const {
    if (activateGroundStageIndex < 0 || activateGroundStageIndex >= StageCount()) return nullptr;
    return groundStageList[static_cast<size_t>(activateGroundStageIndex)].Get();
}

GroundStage* Ground::FirstOfType(MapType mapType) const {
    for (auto& stage : groundStageList)
        if (stage && stage->GetMapType() == mapType) return stage.Get();
    return nullptr;
}

// May return null even for a filled list, when the drawn slot holds an empty reference; DrawStage
// simply draws again then.
GroundStage* Ground::RandomStage() const {
    if (groundStageList.empty()) return nullptr;
    return groundStageList[static_cast<size_t>(Random::Range(0, StageCount()))].Get();
}

// Drawing blindly and testing each result needs no filtered list, but it can miss a stage that
// exists. With one match among four stages and even draws, all 64 miss with a chance of 0.75^64,
// about one in a hundred million. The first stage returned after that need not satisfy the rule.
template <class Match> GroundStage* Ground::DrawStage(Match match, const char* rule) const {
    if (groundStageList.empty()) return nullptr;
    for (int draw = 0; draw < kMaxSelectionDraws; ++draw)
        if (GroundStage* stage = RandomStage(); stage && match(stage->GetMapType())) return stage;
    engine::Log::Error("No stage of " + gameObject().name() + " matches " + rule +
                       "; showing its first stage");
    return groundStageList.front().Get();
}

// A null stage changes nothing: the index, the trigger and the shown flag keep their values. A
// stage selected earlier is not hidden here, so the caller must call Hide first.
GroundStage* Ground::Select(GroundStage* stage, float showAnimationDuration, float showCellPosX,
                            float showCellPosY, ItemType itemType, bool useAnimation) {
    if (!stage) {
        engine::Log::Error(gameObject().name() + " has no stage to show");
        return nullptr;
    }
    stage->Show(groundType, showAnimationDuration, showCellPosX, showCellPosY, itemType, useAnimation);
    for (size_t i = 0; i < groundStageList.size(); ++i)
        if (groundStageList[i].Get() == stage) {
            activateGroundStageIndex = static_cast<int>(i);
            break;
        }
    if (nextGroundShowChecker) nextGroundShowChecker->gameObject().SetActive(true);
    isShowGroundStage = true;
    return stage;
}

void Ground::ShowFirstMap(float showAnimationDuration, float showCellPosX, float showCellPosY,
                          ItemType itemType, bool useAnimation) {
    // Laying the first ground begins a run (a continue's laying goes on with the same one).
    RunTape::Current().FirstGroundLaying();
    GroundStage* stage = FirstOfType(MapType::FirstMap);
    if (!stage && !groundStageList.empty()) {
        engine::Log::Error(gameObject().name() + " has no FirstMap stage; showing its first stage");
        stage = groundStageList.front().Get();
    }
    Select(stage, showAnimationDuration, showCellPosX, showCellPosY, itemType, useAnimation);
}

void Ground::Show(float showAnimationDuration, float showCellPosX, float showCellPosY, ItemType itemType,
                  MapType mapType, bool useAnimation) {
    // MapType::None asks for a random stage; a named type takes the first stage of that type in
    // list order, so later ones of the same type are not reached this way.
    GroundStage* stage = mapType == MapType::None ? RandomStage() : FirstOfType(mapType);
    if (!stage && !groundStageList.empty()) {
        engine::Log::Error(gameObject().name() + " has no " + Helper::EnumToString(mapType) +
                           " stage; showing its first stage");
        stage = groundStageList.front().Get();
    }
    Select(stage, showAnimationDuration, showCellPosX, showCellPosY, itemType, useAnimation);
}

// Chooses at random only while IsShowTutorial() is true; otherwise it takes the Tutorial stage,
// assigned inside the condition. The show is always animated.
GroundStage* Ground::RandomStageSelect(float showAnimationDuration, float showCellPosX, float showCellPosY,
                                       ItemType itemType) {
    GroundStage* stage = nullptr;
    if (CourseRunState::IsShowTutorial()) {
        stage = RandomStage();
    } else if (!(stage = FirstOfType(MapType::Tutorial)) && !groundStageList.empty()) {
        engine::Log::Error(gameObject().name() + " has no Tutorial stage; showing its first stage");
        stage = groundStageList.front().Get();
    }
    return Select(stage, showAnimationDuration, showCellPosX, showCellPosY, itemType, true);
}

// An empty selection list matches no stage, so it uses up all the draws and ends with the first
// stage.
GroundStage* Ground::StageSelectByMapType(float showAnimationDuration, float showCellPosX, float showCellPosY,
                                          ItemType itemType, const std::vector<MapType>& selectedMapTypeList,
                                          bool useAnimation) {
    auto in = [&](MapType t) {
        return std::find(selectedMapTypeList.begin(), selectedMapTypeList.end(), t) !=
               selectedMapTypeList.end();
    };
    return Select(DrawStage(in, "the selection list"), showAnimationDuration, showCellPosX, showCellPosY,
                  itemType, useAnimation);
}

// The reverse test of StageSelectByMapType: an empty removal list accepts the first stage drawn.
GroundStage* Ground::RemoveMapTypeAndSelectStage(float showAnimationDuration, float showCellPosX,
                                                 float showCellPosY, ItemType itemType,
                                                 const std::vector<MapType>& removeMapTypeList,
                                                 bool useAnimation) {
    auto out = [&](MapType t) {
        return std::find(removeMapTypeList.begin(), removeMapTypeList.end(), t) == removeMapTypeList.end();
    };
    return Select(DrawStage(out, "the removal list"), showAnimationDuration, showCellPosX, showCellPosY,
                  itemType, useAnimation);
}

// The rows leave in a routine of the stage that runs on after this returns. isShowGroundStage
// therefore drops at once, while IsActiveStage stays true until the last row is away.
void Ground::Hide(float hideCellPosX, float hideCellPosY, float duration, bool useAnimation) {
    GroundStage* stage = SelectedGroundStage();
    if (stage && stage->gameObject().activeSelf())
        stage->HideAllGroundDepth(hideCellPosX, hideCellPosY, duration, groundType, useAnimation);
    HideItem();
    if (stage) {
        stage->HideBridge();
        stage->HideThorn();
    }
    // A hidden ground keeps no trigger for the next one: a run after Home meets none left behind.
    if (nextGroundShowChecker) nextGroundShowChecker->gameObject().SetActive(false);
    isShowGroundStage = false;
}

// Sends away a single row, always animated. A row of another stage is not found in the selected
// one and nothing moves.
void Ground::Hide(GroundDepth* groundDepth, float hideCellPosX, float hideCellPosY, float duration) {
    if (GroundStage* stage = SelectedGroundStage())
        stage->HideGroundDepth(groundDepth, hideCellPosX, hideCellPosY, duration, groundType, true);
}

// Searches every stage of the ground, not just the selected one, so a row counts even while its
// stage is away.
bool Ground::IsContainInStageGround(const GroundDepth* groundDepth) const {
    for (auto& stage : groundStageList)
        if (stage && stage->IsContainGroundDepth(groundDepth)) return true;
    return false;
}

bool Ground::IsActiveStage() const {
    GroundStage* stage = SelectedGroundStage();
    return stage && stage->IsActive();
}

void Ground::SpawnItem(ItemType itemType) {
    if (!mainCam) mainCam = engine::Ref<engine::Camera>(engine::Camera::main());
    float x = 0, y = 0;
    if (directionType == DirectionType::Up || directionType == DirectionType::Down) {
        // The item sits at a fixed offset on one axis and at a random place along the other. For a
        // view from -5 to 5 and a ratio of 0.7 the span is -3.5 to 3.5. The ratio scales world
        // coordinates, so the span is centred in the view only when the view is centred on 0.
        // Without a camera that coordinate stays 0.
        x = offset;
        if (mainCam) {
            float low = mainCam->ViewportToWorldPoint({0, 0, 0}).y;
            float high = mainCam->ViewportToWorldPoint({0, 1, 0}).y;
            y = Random::Range(ratio * low, ratio * high);
        }
    } else if (directionType == DirectionType::Left || directionType == DirectionType::Right) {
        y = offset;
        if (mainCam) {
            float low = mainCam->ViewportToWorldPoint({0, 0, 0}).x;
            float high = mainCam->ViewportToWorldPoint({1, 0, 0}).x;
            x = Random::Range(ratio * low, ratio * high);
        }
    }
    if (item) item->Spawn({x, y, 0}, GetItemRotationZ(), itemType);
}

void Ground::HideItem() {
    // Leaves before touching the map manager when this ground has no item out, so hiding such a
    // ground does not clear the manager's item flag.
    if (!item || !item->IsSpawn()) return;
    item->Hide();
    if (MapManager* map = ManagerTable::MapManager()) map->SetIsSpawnItem(false);
}

// Works on the selected stage whether or not it is out. The stage also switches its dead zones off
// with the bridge, and on again in HideBridge.
void Ground::ShowBridge() {
    if (GroundStage* stage = SelectedGroundStage()) stage->ShowBridge();
}
void Ground::HideBridge() {
    if (GroundStage* stage = SelectedGroundStage()) stage->HideBridge();
}
void Ground::ShowJump() {
    if (GroundStage* stage = SelectedGroundStage()) stage->ShowJump();
}
void Ground::HideJump() {
    if (GroundStage* stage = SelectedGroundStage()) stage->HideJump();
}
void Ground::ShowThorn() {
    if (GroundStage* stage = SelectedGroundStage()) stage->ShowThorn();
}
void Ground::HideThorn() {
    if (GroundStage* stage = SelectedGroundStage()) stage->HideThorn();
}

// Other map item types do nothing; Jump brings out the pads and the thorns together.
void Ground::SpawnMapItem(MapItemType mapItemType) {
    if (mapItemType != MapItemType::Jump) return;
    ShowJump();
    ShowThorn();
}

float Ground::GetItemRotationZ() const {
    switch (groundType) {
    case GroundType::Up:
        return 180;
    case GroundType::Down:
        return 0;
    case GroundType::Left:
    case GroundType::Right:
        return 90;
    }
    // Reached only by a value outside the four ground types.
    engine::Log::Error("Failed get item rotation");
    return 0;
}

void Ground::RemoveGroundStage(GroundStage& stage) {
    auto it = std::find_if(groundStageList.begin(), groundStageList.end(),
                           [&](auto& s) { return s.Get() == &stage; });
    if (it != groundStageList.end()) groundStageList.erase(it);
}

// Points the copied references at the clone's own item, stages and trigger. A new reference to an
// object inside the ground must be added here, or the clone would keep using the original's.
void Ground::RemapReferences(const engine::CloneMap& map) {
    map.Apply(item);
    for (auto& s : groundStageList)
        map.Apply(s);
    map.Apply(nextGroundShowChecker);
}

} // namespace Korvel::Tumbra
