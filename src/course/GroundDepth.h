#pragma once
// A row of a stage: a short line of cells along the running direction with one collider, tagged
// "GroundDepth", by which runners know the row they stand on. Showing slides the cells in, in small
// random groups; hiding sends them away one after another.
#include <functional>
#include <vector>

#include "core/Enums.h"
#include "course/Cell.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/scene/Component.h"
#include "engine/task/Task.h"

namespace Korvel::Tumbra {

class GroundDepth : public engine::Component {
    TUMBRA_COMPONENT(GroundDepth)
public:
    using Callback = std::function<void()>;

    std::vector<engine::Ref<Cell>> cellList;
    engine::Ref<engine::BoxCollider2D> boxCollider2D;
    bool isActive = false;

    virtual void Show(float showPos, float duration, GroundType groundType, bool useAnimation,
                      Callback callback);
    virtual void Hide(float hidePos, float duration, GroundType groundType, bool useAnimation, Callback done);

    engine::Task<void> ShowAnimationCor(float showPos, float duration, GroundType groundType,
                                        Callback callback);
    engine::Task<void> HideAnimationCor(float hidePos, float duration, GroundType groundType, Callback done);

    const std::vector<engine::Ref<Cell>>& CellList() const { return cellList; }
    bool IsActive() const { return isActive; }
    engine::Vec2 CellSize() const;
    engine::Vec3 CellScale() const;

    // Authoring.
    void AddCell(Cell& cell) { cellList.emplace_back(&cell); }
    void ClearCellList() { cellList.clear(); }
    void ReverseCellList();
    void ReverseList() { ReverseCellList(); }
    void LeftMove();
    void RightMove();
    void UpMove();
    void DownMove();
    void SetColliderSizeAndOffset(engine::Vec2 size, engine::Vec2 offset);

    void RemapReferences(const engine::CloneMap& map) override;

private:
    void Nudge(engine::Vec3 delta);
};

} // namespace Korvel::Tumbra
