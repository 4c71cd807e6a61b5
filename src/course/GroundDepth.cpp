/*
 * Moves the cells of a row in and out. Show and Hide either switch everything at once or start a
 * routine that goes through cellList in order: showing pauses between groups, while hiding waits
 * for each cell's tween to finish. isActive changes when the call is made, not when the animation
 * ends, and GroundStage reads it to decide which rows still have to be hidden.
 */
#include "course/GroundDepth.h"

#include <algorithm>
#include <string>

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "util/Random.h"

namespace Korvel::Tumbra {

void GroundDepth::Show(float showPos, float duration, GroundType groundType, bool useAnimation,
                       Callback callback) {
    isActive = true;
    // Switched on before the routine starts, because a row that is off cannot run one.
    gameObject().SetActive(true);
    if (!useAnimation) {
        for (auto& cell : cellList)
            if (cell) cell->Show(groundType);
        return;
    }
    StartRoutine([this, showPos, duration, groundType, callback = std::move(callback)]() {
        return ShowAnimationCor(showPos, duration, groundType, callback);
    });
}

engine::Task<void> GroundDepth::ShowAnimationCor(float showPos, float duration, GroundType groundType,
                                                 Callback callback) {
    // All cells take the start position first; otherwise the later groups would stand wherever
    // they were until their turn came.
    for (auto& cell : cellList)
        if (cell) cell->SetPosition(showPos, groundType);
    // The first group is four cells, every later one one to three.
    int groupLimit = 3;
    int counter = 0;
    for (size_t i = 0; i < cellList.size(); ++i) {
        if (Cell* cell = cellList[i].Get()) cell->ShowAnimation(duration, groundType);
        // The count is raised before the test, so a limit of 3 lets four cells start. With ten
        // cells and later limits of 1 and 2, the groups are 4, 2, 3 and a last single cell.
        if (++counter > groupLimit) {
            auto wait = engine::WaitSeconds(duration);
            co_await wait;
            counter = 0;
            groupLimit = Random::Range(0, 3);
        }
    }
    // This marks that the last cell has been started; it has been given its full duration only if
    // it also completed a group.
    if (callback) callback();
}

void GroundDepth::Hide(float hidePos, float duration, GroundType groundType, bool useAnimation,
                       Callback done) {
    isActive = false;
    if (!useAnimation) {
        for (auto& cell : cellList)
            if (cell) cell->Hide(hidePos, groundType);
        gameObject().SetActive(false);
        if (done) done();
        return;
    }
    // A row that is not out has nothing to slide away; its routine could not run either.
    if (!gameObject().activeInHierarchy()) {
        gameObject().SetActive(false);
        // Still has to run, since the stage's hide routine waits until every row has reported.
        if (done) done();
        return;
    }
    StartRoutine([this, hidePos, duration, groundType, done = std::move(done)]() {
        return HideAnimationCor(hidePos, duration, groundType, done);
    });
}

engine::Task<void> GroundDepth::HideAnimationCor(float hidePos, float duration, GroundType groundType,
                                                 Callback done) {
    for (size_t i = 0; i < cellList.size(); ++i) {
        Cell* cell = cellList[i].Get();
        if (!cell) continue;
        engine::Tween tween = cell->HideAnimation(hidePos, duration, groundType);
        if (!tween) continue;
        auto completion = tween.AwaitCompletion();
        // The waits add up: five cells at 0.2 seconds each need about one second.
        co_await completion;
    }
    // Called before switching off the object this routine runs on, so the report does not depend
    // on what that does to the routine.
    if (done) done();
    gameObject().SetActive(false);
}

// The first cell stands for the whole row.
engine::Vec2 GroundDepth::CellSize() const {
    return !cellList.empty() && cellList.front() ? cellList.front()->Size() : engine::Vec2{};
}

engine::Vec3 GroundDepth::CellScale() const {
    return !cellList.empty() && cellList.front() ? cellList.front()->transform().localScale()
                                                 : engine::Vec3::One();
}

void GroundDepth::ReverseCellList() {
    std::reverse(cellList.begin(), cellList.end());
}

void GroundDepth::Nudge(engine::Vec3 delta) {
    transform().SetLocalPosition(transform().localPosition() + delta);
}

// Moves by one scaled cell: a size of 0.5 at scale 2 shifts the row by 1.
void GroundDepth::LeftMove() {
    Nudge({-CellSize().x * CellScale().x, 0, 0});
}
void GroundDepth::RightMove() {
    Nudge({CellSize().x * CellScale().x, 0, 0});
}
void GroundDepth::UpMove() {
    Nudge({0, CellScale().y * CellSize().y, 0});
}
void GroundDepth::DownMove() {
    Nudge({0, -CellScale().y * CellSize().y, 0});
}

void GroundDepth::SetColliderSizeAndOffset(engine::Vec2 size, engine::Vec2 offset) {
    if (boxCollider2D) boxCollider2D->SetSizeAndOffset(size, offset);
    engine::Log::Info("Offset : (" + std::to_string(offset.x) + ", " + std::to_string(offset.y) + ")");
}

void GroundDepth::RemapReferences(const engine::CloneMap& map) {
    for (auto& cell : cellList)
        map.Apply(cell);
    map.Apply(boxCollider2D);
}

} // namespace Korvel::Tumbra
