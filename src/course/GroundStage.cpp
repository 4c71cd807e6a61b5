#include "course/GroundStage.h"

#include <memory>
#include <string>

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "util/Helper.h"
#include "util/Utils.h"

namespace Korvel::Tumbra {

void GroundStage::Show(GroundType groundType, float showAnimationDuration, float showCellPosX,
                       float showCellPosY, ItemType itemType, bool useAnimation) {
    isActive = true;
    // A stage comes out with its gaps deadly and no bridge over them, whatever a bridge item did to it
    // while it was away (the item bridges the selected stage of every ground, shown or not); the
    // item in effect lays its bridges again.
    for (auto& bridge : bridgeList)
        if (bridge) bridge->ActiveMap(false);
    for (auto& zone : deadZoneList)
        if (zone) zone->gameObject().SetActive(true);
    // A stage that was away comes out as on its first show, its rows one by one in its own order,
    // whatever an earlier lap or run left of them out (Home during a hide leaves the rows still
    // sliding away switched on): the order their bodies are made in is part of what the physics
    // computes, so a run after Home plays as it would from a fresh scene.
    if (!gameObject().activeSelf())
        for (auto& row : groundDepthList)
            if (row) row->gameObject().SetActive(false);
    gameObject().SetActive(true);
    float start = 0;
    if (groundType == GroundType::Up || groundType == GroundType::Down)
        start = -showCellPosY;
    else if (groundType == GroundType::Left || groundType == GroundType::Right)
        start = showCellPosX;
    const int showing = ++showsAndHides_;
    StartRoutine([=, this]() {
        return ShowRoutine(groundType, showAnimationDuration, start, itemType, useAnimation, showing);
    });
}

engine::Task<void> GroundStage::ShowRoutine(GroundType groundType, float showAnimationDuration, float showPos,
                                            ItemType itemType, bool useAnimation, int showing) {
    // Every row animates at once; the stage does not wait for them.
    for (auto& row : groundDepthList)
        if (row) row->Show(showPos, showAnimationDuration, groundType, useAnimation, nullptr);
    auto frame = engine::NextFrame();
    co_await frame;
    // Hidden in the meantime (Home in the frame the stage came out): its devices stay away, or thorns
    // and pads would stand on a stage that is gone, and on the course of the next run.
    if (showing != showsAndHides_) co_return;
    for (auto& bridge : bridgeList)
        if (bridge) bridge->ActiveMap(false);
    ShowThorn();
    ShowJump();
    if (itemType == ItemType::Bridge) ShowBridge();
}

void GroundStage::HideAllGroundDepth(float hideCellPosX, float hideCellPosY, float duration,
                                     GroundType groundType, bool useAnimation) {
    StartRoutine([=, this]() {
        return HideAllRoutine(hideCellPosX, hideCellPosY, duration, groundType, useAnimation);
    });
}

engine::Task<void> GroundStage::HideAllRoutine(float hideCellPosX, float hideCellPosY, float duration,
                                               GroundType groundType, bool useAnimation) {
    ++showsAndHides_;
    float h = GetHidePos(groundType, hideCellPosX, hideCellPosY);
    // Shared with the rows' callbacks, which may outlive this routine when it is stopped.
    auto completed = std::make_shared<size_t>(0);
    HideBridge();
    HideJump();
    HideThorn();
    const size_t rows = groundDepthList.size();
    for (auto& row : groundDepthList) {
        if (row && row->IsActive())
            row->Hide(h, duration, groundType, useAnimation, [completed] { ++*completed; });
        else
            ++*completed;
    }
    // Named: GCC 12 destroys the temporaries of a co_await expression twice.
    auto allAway = engine::WaitUntil([completed, rows] { return *completed >= rows; });
    co_await allAway;
    isActive = false;
    for (auto& bridge : bridgeList)
        if (bridge) bridge->ActiveMap(false);
    gameObject().SetActive(false);
}

void GroundStage::HideGroundDepth(GroundDepth* groundDepth, float hideCellPosX, float hideCellPosY,
                                  float duration, GroundType groundType, bool useAnimation) {
    int index = IndexOf(groundDepth);
    // A null row or one of another stage gives -1 and is only logged.
    if (index < 0) {
        engine::Log::Info("Index : " + std::to_string(index));
        return;
    }
    // No callback is passed because nothing waits for a single row; the stage stays active and its
    // devices stay as they are.
    groundDepthList[static_cast<size_t>(index)]->Hide(GetHidePos(groundType, hideCellPosX, hideCellPosY),
                                                      duration, groundType, useAnimation, nullptr);
}

// The axes are crossed compared with Show: Up and Down use the X value, Left and Right the Y value
// with opposite signs. With 3 and 5, Up and Down give -3, Left 5 and Right -5.
float GroundStage::GetHidePos(GroundType groundType, float hideCellPosX, float hideCellPosY) const {
    switch (groundType) {
    case GroundType::Up:
    case GroundType::Down:
        return -hideCellPosX;
    case GroundType::Left:
        return hideCellPosY;
    case GroundType::Right:
        return -hideCellPosY;
    }
    Utils::MakeLog(Utils::LogCategory::COMMON, "Failed Get HidePos" + Helper::EnumToString(groundType));
    return 0;
}

int GroundStage::IndexOf(const GroundDepth* groundDepth) const {
    if (!groundDepth) return -1;
    for (size_t i = 0; i < groundDepthList.size(); ++i)
        if (groundDepthList[i].Get() == groundDepth) return static_cast<int>(i);
    return -1;
}

bool GroundStage::IsContainGroundDepth(const GroundDepth* groundDepth) const {
    return IndexOf(groundDepth) >= 0;
}

bool GroundStage::IsLastGroundDepth(const GroundDepth* groundDepth) const {
    if (!groundDepth) return false;
    // Searches from the back, so a row listed twice is judged by its last entry. The decrement
    // inside the condition keeps the unsigned index from wrapping within the body. With four rows,
    // index 3 gives true.
    for (size_t i = groundDepthList.size(); i-- > 0;)
        if (groundDepthList[i].Get() == groundDepth) return i + 1 == groundDepthList.size();
    return false;
}

void GroundStage::ShowJump() {
    for (auto& jump : mapJumpList)
        if (jump) jump->Show();
}

void GroundStage::HideJump() {
    for (auto& jump : mapJumpList)
        if (jump) jump->Hide();
}

void GroundStage::ShowThorn() {
    for (auto& thorn : mapThornList)
        if (thorn) thorn->Show();
}

void GroundStage::HideThorn() {
    for (auto& thorn : mapThornList)
        if (thorn) thorn->Hide();
}

void GroundStage::ShowBridge() {
    for (auto& bridge : bridgeList)
        if (bridge) bridge->Show();
    // All dead zones of the stage go off together, whichever gap a bridge spans; a zone left on
    // would kill a runner crossing there.
    for (auto& zone : deadZoneList)
        if (zone) zone->gameObject().SetActive(false);
}

// Ground::Hide and the hide routine both call this for the same stage, so it has to tolerate
// bridges that are already away.
void GroundStage::HideBridge() {
    for (auto& bridge : bridgeList)
        if (bridge) bridge->Hide();
    for (auto& zone : deadZoneList)
        if (zone) zone->gameObject().SetActive(true);
}

void GroundStage::RemapReferences(const engine::CloneMap& map) {
    for (auto& r : groundDepthList)
        map.Apply(r);
    for (auto& r : bridgeList)
        map.Apply(r);
    for (auto& r : deadZoneList)
        map.Apply(r);
    for (auto& r : mapThornList)
        map.Apply(r);
    for (auto& r : mapJumpList)
        map.Apply(r);
}

} // namespace Korvel::Tumbra
