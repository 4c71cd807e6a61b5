#pragma once
// A thorn on a stage: it rises out of the row when shown and kills a runner that touches it.
#include "engine/math/Vector.h"
#include "engine/physics/Collision2D.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace Korvel::Tumbra {

class Map_Thorn : public engine::Component {
    TUMBRA_COMPONENT(Map_Thorn)
public:
    engine::Vec3 showPosition; // local to the stage
    engine::Vec3 hidePosition;
    engine::Transform* scalerTransform = nullptr; // the visual part

    void Show();
    void Hide();

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnCollisionStay2D(const engine::Collision2D& collision) override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void Touch(const engine::Collision2D& collision, bool begins);
};

} // namespace Korvel::Tumbra
