#pragma once
// A jump pad: it throws the local runner across the ring to a landing point on the opposite ground.
// Computer runners run over it.
#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/task/Task.h"

namespace Korvel::Tumbra {

class CourseRunner;

class Map_Jump : public engine::Component {
    TUMBRA_COMPONENT(Map_Jump)
public:
    static constexpr const char* JumpAndHide = "JumpAndHide";
    static std::int32_t JumpAndHideHash();

    engine::Ref<engine::GameObject> jumpParticleObj; // kept for the content; the pool supplies the effect
    engine::Transform* jumpEndPointTransform = nullptr;
    engine::Ref<engine::Animator> animator;
    bool isEnterPlayer = false;

    void Show();
    void Hide();

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnDisable() override { isEnterPlayer = false; }
    void RemapReferences(const engine::CloneMap& map) override;

private:
    engine::Task<void> JumpRoutine(CourseRunner* player);
};

} // namespace Korvel::Tumbra
