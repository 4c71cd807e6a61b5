#pragma once
// The result popup's continue button: shows the continues left and, under its label, a bar that
// empties over the configured time; when it is empty the offer has run out.
#include <functional>

#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/task/Task.h"
#include "engine/ui/Button.h"

namespace engine {
class Text;
class Transform;
} // namespace engine

namespace Korvel::Tumbra {

class ContinueButton : public engine::Button {
    TUMBRA_COMPONENT(ContinueButton)
public:
    ContinueButton() = default;
    ContinueButton(const ContinueButton& o)
        : engine::Button(o), prograssBar(o.prograssBar), continueCountText(o.continueCountText) {}

    // Set in the scene. The bar's horizontal scale is the time left (1 full, 0 empty).
    engine::Ref<engine::GameObject> prograssBar;
    engine::Ref<engine::Text> continueCountText;

    void Show(int continueCount);
    void StartPrograss(std::function<void()> callBack);
    void StopPrograss();
    bool IsCounting() const { return counting; }

    void RemapReferences(const engine::CloneMap& map) override;

private:
    engine::Task<void> Countdown(std::function<void()> callBack);
    void SetBarScale(float x);

    bool counting = false;
};

} // namespace Korvel::Tumbra
